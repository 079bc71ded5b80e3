#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

#include "models/script_models.h"
#include "provider_container.h"

namespace tarnwick {

// The catalog's tags, fetched once; empty when the fetch failed.
class TagList : public QObject {
    Q_OBJECT
public:
    explicit TagList(ProviderContainer& container);
    const std::optional<QList<TagModel>>& value() const { return _value; }

Q_SIGNALS:
    void valueChanged();

private:
    QCoro::Task<> fetch(ProviderContainer& container);
    std::optional<QList<TagModel>> _value;
};

extern const Provider<TagList> tagsProvider;  // kept alive once read

}  // namespace tarnwick
