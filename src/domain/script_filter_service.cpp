/*
 * Filters a script list by tag and keyword, then sorts it, always working on a copy. apply runs
 * filter first, so sorting only touches the entries that matched.
 */
#include "script_filter_service.h"

#include <algorithm>

namespace tarnwick {

QList<ScriptModel> ScriptFilterService::apply(const QList<ScriptModel>& list,
                                              const ScriptFilterConfig& config) {
    return sort(filter(list, config), config);
}

QList<ScriptModel> ScriptFilterService::filter(const QList<ScriptModel>& list,
                                               const ScriptFilterConfig& config) {
    const bool byTag = config.tagId && !config.tagId->isEmpty();
    const QString keyword = config.keyword.toLower();
    // With no tag and no keyword, the input comes back unchanged.
    if (!byTag && keyword.isEmpty()) return list;
    // Case-insensitive containment without lower-casing every field into a new string.
    const auto has = [&keyword](const QString& text) {
        return text.contains(keyword, Qt::CaseInsensitive);
    };
    QList<ScriptModel> out;
    for (const ScriptModel& s : list) {
        // The tag test uses tag ids, while the keyword test below matches tag names.
        if (byTag && !s.tagIds.contains(*config.tagId)) continue;
        // A script matches if its name, description, creator name or any tag name contains the
        // keyword.
        if (!keyword.isEmpty() && !has(s.name) && !has(s.description) && !has(s.creatorName) &&
            std::none_of(s.tags.begin(), s.tags.end(), has))
            continue;
        out.append(s);
    }
    return out;
}

QList<ScriptModel> ScriptFilterService::sort(const QList<ScriptModel>& list,
                                             const ScriptFilterConfig& config) {
    // With no sort key, the filtered order stays as given.
    if (!config.sortKey) return list;
    const QString& key = *config.sortKey;
    // Any order text other than exactly "asc" sorts descending.
    const bool ascending = config.sortOrder == QLatin1String("asc");
    QList<ScriptModel> out = list;
    // All three keys sort by updatedAt. A stable sort keeps the incoming order for equal times,
    // and an unknown key leaves the list unsorted.
    if (key == QLatin1String("newest") || key == QLatin1String("updated_at") ||
        key == QLatin1String("downloads")) {
        std::stable_sort(
            out.begin(), out.end(), [ascending](const ScriptModel& a, const ScriptModel& b) {
                return ascending ? a.updatedAt < b.updatedAt : b.updatedAt < a.updatedAt;
            });
    } else if (key == QLatin1String("name")) {
        std::stable_sort(out.begin(), out.end(),
                         [ascending](const ScriptModel& a, const ScriptModel& b) {
                             // The comparison is case-sensitive by UTF-16 code unit, so "Zeta"
                             // sorts before "alpha" in ascending order.
                             const int c = QString::compare(a.name, b.name, Qt::CaseSensitive);
                             return ascending ? c < 0 : c > 0;
                         });
    }
    return out;
}

}  // namespace tarnwick
