#pragma once

#include <QAbstractListModel>
#include <QSet>

#include "models/script_models.h"

namespace tarnwick {

// The shown assistants of a card page as a list model: one row per entry, nothing more.
class ScriptGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Takes a new list. The same entries in the same order only refresh the rows that changed,
    // so the view keeps its place; anything else starts the view again from the top.
    void setScripts(const QList<ScriptModel>& scripts, const QSet<QString>& libraryIds);

    const ScriptModel& script(int row) const { return _scripts.at(row); }
    // In the user's library: its id among the library's, or marked so in the entry.
    bool isInLibrary(int row) const;
    const QList<ScriptModel>& scripts() const { return _scripts; }

private:
    QList<ScriptModel> _scripts;
    QSet<QString> _libraryIds;
};

}  // namespace tarnwick
