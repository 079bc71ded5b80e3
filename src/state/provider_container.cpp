/*
 * Keeps one entry per provider, keyed by the provider's address, holding its object, its observer
 * count and its dependency edges. Every read goes through readEntry, which uses the _creating
 * stack to record which provider was being made when another was read, picks an override factory
 * over the provider's own and rejects cycles. AutoDispose objects are released on a zero-delay
 * timer once no subscription observes them and no live dependent holds them. invalidate drops an
 * object together with everything made from it.
 */
#include "provider_container.h"

#include <QTimer>
#include <algorithm>

namespace tarnwick {

// With a null container nothing is counted; otherwise the provider gains one observer until reset
// or destruction.
ProviderSubscription::ProviderSubscription(ProviderContainer* container,
                                           const ProviderBase* provider)
    : _container(container), _provider(provider) {
    if (_container) _container->addObserver(_provider);
}

ProviderSubscription::~ProviderSubscription() {
    reset();
}

// The moved-from subscription is emptied, so its destructor removes nothing and the observer is
// counted exactly once.
ProviderSubscription::ProviderSubscription(ProviderSubscription&& other) noexcept
    : _container(other._container), _provider(other._provider) {
    other._container = nullptr;
    other._provider = nullptr;
}

// The subscription releases its own observation before taking over the other's.
ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept {
    if (this != &other) {
        reset();
        _container = other._container;
        _provider = other._provider;
        other._container = nullptr;
        other._provider = nullptr;
    }
    return *this;
}

void ProviderSubscription::reset() {
    // _container is a QPointer, so after the container is destroyed it is null and nothing is
    // removed.
    if (_container && _provider) _container->removeObserver(_provider);
    _container = nullptr;
    _provider = nullptr;
}

ProviderContainer::ProviderContainer(QObject* parent) : QObject(parent) {}

ProviderContainer::~ProviderContainer() {
    // Release in reverse order of dependence: dependents first.
    while (!_entries.empty()) {
        // Prefers an entry that nothing depends on; when only entries in a cycle remain, it takes
        // the first. Example: A read B while being made, so B lists A as a dependent; A is erased
        // first, which empties B's dependents, and then B goes.
        auto it = std::find_if(_entries.begin(), _entries.end(),
                               [](const auto& kv) { return kv.second.dependents.empty(); });
        if (it == _entries.end()) it = _entries.begin();
        for (const ProviderBase* dep : it->second.dependencies) {
            auto d = _entries.find(dep);
            if (d != _entries.end()) d->second.dependents.erase(it->first);
        }
        _entries.erase(it);
    }
}

std::shared_ptr<void> ProviderContainer::readEntry(const ProviderBase& provider,
                                                   const ErasedFactory& make) {
    const ProviderBase* key = &provider;
    // An edge is recorded whenever a read happens while another provider is being made, even when
    // the object already exists; a provider reading itself is caught below as a cycle.
    if (!_creating.empty() && _creating.back() != key) {
        _entries[key].dependents.insert(_creating.back());
        _entries[_creating.back()].dependencies.insert(key);
    }
    Entry& entry = _entries[key];
    if (entry.value) {
        // A cached read of an AutoDispose entry schedules a check, so a read with no watch after
        // it is released on the next turn.
        if (provider.lifetime() == ProviderLifetime::AutoDispose) scheduleDisposeCheck(key);
        return entry.value;
    }
    // The key is already on the stack when a factory chain comes back to this provider, for
    // example A makes B and B reads A.
    if (std::find(_creating.begin(), _creating.end(), key) != _creating.end())
        throw ProviderError(provider.name() + QStringLiteral(" 依赖自身"));

    _creating.push_back(key);
    std::shared_ptr<void> value;
    try {
        auto f = _factories.find(key);
        value = f != _factories.end() ? f->second(*this) : make(*this);
    } catch (...) {
        // The stack is popped on the failure path too, and no value is stored, so a failed factory
        // such as a missing injection leaves the container consistent and the next read tries
        // again.
        _creating.pop_back();
        throw;
    }
    _creating.pop_back();
    // The factory may have inserted entries; look the entry up again.
    Entry& made = _entries[key];
    made.value = value;
    if (provider.lifetime() == ProviderLifetime::AutoDispose) scheduleDisposeCheck(key);
    return value;
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
    auto it = _entries.find(&provider);
    if (it == _entries.end()) return;
    // The set is copied before recursing, so the loop walks the dependents as they were when this
    // call started.
    const std::set<const ProviderBase*> dependents = it->second.dependents;
    // A pinned value stays, but its dependents are still dropped and the signal still fires.
    if (!it->second.pinned) it->second.value.reset();
    for (const ProviderBase* d : dependents) invalidate(*d);
    // Emitted after the dependents, so their signals come first.
    Q_EMIT invalidated(&provider);
}

bool ProviderContainer::exists(const ProviderBase& provider) const {
    auto it = _entries.find(&provider);
    // Entries outlive their objects, so an entry with a null value counts as not existing.
    return it != _entries.end() && it->second.value != nullptr;
}

bool ProviderContainer::isProvided(const ProviderBase& provider) const {
    // A factory override or a pinned value both count; an entry that merely exists does not.
    if (_factories.count(&provider) != 0) return true;
    auto it = _entries.find(&provider);
    return it != _entries.end() && it->second.pinned;
}

int ProviderContainer::observerCount(const ProviderBase& provider) const {
    auto it = _entries.find(&provider);
    return it == _entries.end() ? 0 : it->second.observers;
}

void ProviderContainer::addObserver(const ProviderBase* provider) {
    // Creates the entry when the provider has never been read, so a watch can come before a read.
    ++_entries[provider].observers;
}

void ProviderContainer::removeObserver(const ProviderBase* provider) {
    auto it = _entries.find(provider);
    // Unknown providers and a count already at zero are ignored, so the count never goes negative.
    if (it == _entries.end() || it->second.observers == 0) return;
    if (--it->second.observers == 0 && provider->lifetime() == ProviderLifetime::AutoDispose)
        scheduleDisposeCheck(provider);
}

int ProviderContainer::liveEntryCount() const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(),
                                          [](const auto& e) { return e.second.value != nullptr; }));
}

std::vector<ProviderSubscription> ProviderContainer::holdLiveEntries() {
    // Providers are gathered first and subscribed afterwards, so the map is not changed while it
    // is being iterated.
    std::vector<const ProviderBase*> live;
    for (const auto& [provider, entry] : _entries)
        if (entry.value) live.push_back(provider);
    std::vector<ProviderSubscription> held;
    held.reserve(live.size());
    for (const ProviderBase* provider : live) held.emplace_back(this, provider);
    return held;
}

void ProviderContainer::scheduleDisposeCheck(const ProviderBase* provider) {
    // On the next turn of the event loop, so a read followed by a watch keeps the object.
    QTimer::singleShot(0, this, [this, provider] { disposeIfUnobserved(provider); });
}

bool ProviderContainer::isObserved(const ProviderBase* provider) const {
    auto it = _entries.find(provider);
    if (it == _entries.end()) return false;
    if (it->second.observers > 0) return true;
    // Observed through a direct subscription, or through any dependent whose object is still
    // alive.
    return std::any_of(it->second.dependents.begin(), it->second.dependents.end(),
                       [this](const ProviderBase* d) { return exists(*d); });
}

void ProviderContainer::disposeIfUnobserved(const ProviderBase* provider) {
    auto it = _entries.find(provider);
    // Pinned, unknown and already-empty entries are skipped; only the object is dropped, and the
    // entry with its observer count stays.
    if (it == _entries.end() || it->second.pinned || !it->second.value) return;
    if (isObserved(provider)) return;
    it->second.value.reset();
    // Its dependencies may now be unobserved too.
    for (const ProviderBase* dep : it->second.dependencies) {
        auto d = _entries.find(dep);
        if (d != _entries.end()) d->second.dependents.erase(provider);
        if (dep->lifetime() == ProviderLifetime::AutoDispose) scheduleDisposeCheck(dep);
    }
    it->second.dependencies.clear();
}

}  // namespace tarnwick
