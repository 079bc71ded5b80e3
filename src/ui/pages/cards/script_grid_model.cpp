/*
 * Serves a list of scripts to the card grid as a flat list model. On each new list it decides
 * whether the view needs a full reset or only a refresh of the rows that changed. Library
 * membership is kept beside the list as a set of ids, so a row also counts as changed when only
 * its membership flips.
 */
#include "pages/cards/script_grid_model.h"

namespace tarnwick {

int ScriptGridModel::rowCount(const QModelIndex& parent) const {
    // Flat list: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(_scripts.size());
}

QVariant ScriptGridModel::data(const QModelIndex& index, int role) const {
    // A row past the end yields an empty QVariant instead of reaching at().
    if (!index.isValid() || index.row() >= _scripts.size()) return {};
    const ScriptModel& s = _scripts.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return s.name;
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return s.description;
        // UserRole carries the entry's id, the role to read when a row must be matched back to its
        // entry.
        case Qt::UserRole:
            return s.id;
        default:
            return {};
    }
}

bool ScriptGridModel::isInLibrary(int row) const {
    // There is no bounds check here, so the row must be in range.
    const ScriptModel& s = _scripts.at(row);
    return s.isDownloaded || _libraryIds.contains(s.id);
}

void ScriptGridModel::setScripts(const QList<ScriptModel>& scripts,
                                 const QSet<QString>& libraryIds) {
    // The same shared list buffer and an equal library set mean nothing can differ, so no signal
    // is sent.
    if (scripts.constData() == _scripts.constData() && libraryIds == _libraryIds) return;
    bool sameRows = scripts.size() == _scripts.size();
    for (qsizetype i = 0; sameRows && i < scripts.size(); ++i)
        sameRows = scripts[i].id == _scripts[i].id;
    // A different count, or any id at a different position, resets the view; for example, a new
    // entry inserted at row 0.
    if (!sameRows) {
        beginResetModel();
        _scripts = scripts;
        _libraryIds = libraryIds;
        endResetModel();
        return;
    }
    // The old list and set are kept so they can be compared with the new ones row by row.
    const QList<ScriptModel> before = std::exchange(_scripts, scripts);
    const QSet<QString> libraryBefore = std::exchange(_libraryIds, libraryIds);
    int first = -1, last = -1;
    for (int i = 0; i < _scripts.size(); ++i) {
        // A row counts as changed if its entry differs or its id moved into or out of the library
        // set.
        const bool changed =
            !(before[i] == _scripts[i]) ||
            libraryBefore.contains(_scripts[i].id) != _libraryIds.contains(_scripts[i].id);
        if (!changed) continue;
        if (first < 0) first = i;
        last = i;
    }
    // One signal spans the first to the last changed row: changes at rows 2 and 5 refresh rows 2
    // to 5, including the unchanged rows 3 and 4.
    if (first >= 0) Q_EMIT dataChanged(index(first), index(last));
}

}  // namespace tarnwick
