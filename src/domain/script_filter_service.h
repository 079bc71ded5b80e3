#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "models/script_models.h"

namespace tarnwick {

// What the catalog and library pages filter and sort by.
struct ScriptFilterConfig {
    QString keyword;
    std::optional<QString> tagId;    // nothing or empty: no tag filter
    std::optional<QString> sortKey;  // nothing: the server's order
    QString sortOrder = QStringLiteral("desc");
};

// Keyword and tag filter, then sort. Never changes the list it is given.
class ScriptFilterService {
public:
    static QList<ScriptModel> apply(const QList<ScriptModel>& list,
                                    const ScriptFilterConfig& config);
    static QList<ScriptModel> filter(const QList<ScriptModel>& list,
                                     const ScriptFilterConfig& config);
    static QList<ScriptModel> sort(const QList<ScriptModel>& list,
                                   const ScriptFilterConfig& config);
};

}  // namespace tarnwick
