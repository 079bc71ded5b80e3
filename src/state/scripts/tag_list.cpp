/*
 * Fetches the catalog's tags once, from the constructor, and publishes them with valueChanged.
 * With no repository or a failed call, the value becomes an empty list rather than staying unset.
 */
#include "scripts/tag_list.h"

#include <QPointer>

#include "detached_task.h"
#include "infrastructure_providers.h"
#include "qobject_pointer.h"
#include "repositories/script_repository.h"

namespace tarnwick {

TagList::TagList(ProviderContainer& container) {
    startDetached(fetch(container), QStringLiteral("获取标签列表失败"));
}

QCoro::Task<> TagList::fetch(ProviderContainer& container) {
    QPointer<TagList> self(this);
    QList<TagModel> tags;
    if (const auto repository = container.tryRead(scriptRepositoryProvider)) {
        const auto result = co_await repository->getTags();
        if (result.isSuccess()) tags = result.value();
    }
    // The list may be destroyed during the await; in that case nothing is written.
    if (!self) co_return;
    _value = tags;
    Q_EMIT valueChanged();
}

const Provider<TagList> tagsProvider(
    QStringLiteral("tagsProvider"),
    [](ProviderContainer& c) { return makeQObjectShared<TagList>(c); },
    ProviderLifetime::KeepAlive);

}  // namespace tarnwick
