#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace tarnwick {

class ProviderContainer;

enum class ProviderLifetime {
    AutoDispose,  // released once nobody observes it
    KeepAlive,    // kept from first read to the end of the container
};

// An entry that has no usable default and must be overridden at start-up.
class ProviderError : public std::logic_error {
public:
    explicit ProviderError(const QString& message)
        : std::logic_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

class ProviderBase {
public:
    ProviderBase(QString name, ProviderLifetime lifetime, bool injected = false)
        : _name(std::move(name)), _lifetime(lifetime), _injected(injected) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;

    const QString& name() const { return _name; }
    ProviderLifetime lifetime() const { return _lifetime; }
    // True when the entry has no default and must be overridden (start-up, tests).
    bool injected() const { return _injected; }

private:
    QString _name;
    ProviderLifetime _lifetime;
    bool _injected;
};

// Marks an entry whose object start-up must hand in; reading it without one fails with `message`.
struct MustBeInjected {
    const char16_t* message;
};

// The description of one shared object: how to make it and how long it lives. The object
// itself lives in a ProviderContainer.
template <class T>
class Provider final : public ProviderBase {
public:
    using Factory = std::function<std::shared_ptr<T>(ProviderContainer&)>;
    Provider(QString name, Factory create,
             ProviderLifetime lifetime = ProviderLifetime::AutoDispose)
        : ProviderBase(std::move(name), lifetime), _create(std::move(create)) {}
    Provider(QString name, MustBeInjected missing,
             ProviderLifetime lifetime = ProviderLifetime::AutoDispose)
        : ProviderBase(std::move(name), lifetime, true),
          _create([message = missing.message](ProviderContainer&) -> std::shared_ptr<T> {
              throw ProviderError(QString::fromUtf16(message));
          }) {}

    std::shared_ptr<T> create(ProviderContainer& c) const { return _create(c); }

private:
    Factory _create;
};

// Keeps one provider observed while it exists.
class ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderContainer* container, const ProviderBase* provider);
    ~ProviderSubscription();
    ProviderSubscription(ProviderSubscription&& other) noexcept;
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ProviderSubscription(const ProviderSubscription&) = delete;
    ProviderSubscription& operator=(const ProviderSubscription&) = delete;

    void reset();

private:
    QPointer<ProviderContainer> _container;
    const ProviderBase* _provider = nullptr;
};

// Gives each provider its lifetime: made on first read, overridable, made again after
// invalidate (together with everything that was made from it), released when unobserved
// where the provider says so.
class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(QObject* parent = nullptr);
    ~ProviderContainer() override;

    // Every read hands out this very instance.
    template <class T>
    void overrideWithValue(const Provider<T>& provider, std::shared_ptr<T> value) {
        Entry& e = _entries[&provider];
        e.value = std::static_pointer_cast<void>(std::move(value));
        e.pinned = true;
    }

    // Reads make the object with this factory instead of the provider's own.
    template <class T>
    void overrideWith(const Provider<T>& provider, typename Provider<T>::Factory factory) {
        _factories[&provider] = [factory](ProviderContainer& c) {
            return std::static_pointer_cast<void>(factory(c));
        };
    }

    template <class T>
    std::shared_ptr<T> read(const Provider<T>& provider) {
        return std::static_pointer_cast<T>(readEntry(provider, [&provider](ProviderContainer& c) {
            return std::static_pointer_cast<void>(provider.create(c));
        }));
    }

    // Like read, but an injected entry that was never handed in gives nothing instead of failing.
    template <class T>
    std::shared_ptr<T> tryRead(const Provider<T>& provider) {
        if (provider.injected() && !isProvided(provider)) return nullptr;
        return read(provider);
    }

    // Reads the provider and keeps it observed until the subscription goes away.
    template <class T>
    std::pair<std::shared_ptr<T>, ProviderSubscription> watch(const Provider<T>& provider) {
        auto value = read(provider);
        return {std::move(value), ProviderSubscription(this, &provider)};
    }

    // Drops the current object; the next read makes a new one. Objects made from it are
    // dropped too. A value override stays.
    void invalidate(const ProviderBase& provider);

    // Keeps every object that exists now observed while the subscriptions live (the views that
    // watched them may go and come back).
    std::vector<ProviderSubscription> holdLiveEntries();

    bool exists(const ProviderBase& provider) const;
    // How many objects the container holds now.
    int liveEntryCount() const;
    // True when an override stands for the provider (a value or a factory).
    bool isProvided(const ProviderBase& provider) const;
    int observerCount(const ProviderBase& provider) const;

Q_SIGNALS:
    // The object of `provider` was dropped; observers read it again.
    void invalidated(const tarnwick::ProviderBase* provider);

private:
    friend class ProviderSubscription;
    using ErasedFactory = std::function<std::shared_ptr<void>(ProviderContainer&)>;

    struct Entry {
        std::shared_ptr<void> value;
        bool pinned = false;  // value override: never released or re-made
        int observers = 0;
        std::set<const ProviderBase*> dependents;
        std::set<const ProviderBase*> dependencies;
    };

    std::shared_ptr<void> readEntry(const ProviderBase& provider, const ErasedFactory& make);
    void addObserver(const ProviderBase* provider);
    void removeObserver(const ProviderBase* provider);
    void scheduleDisposeCheck(const ProviderBase* provider);
    void disposeIfUnobserved(const ProviderBase* provider);
    bool isObserved(const ProviderBase* provider) const;

    std::map<const ProviderBase*, Entry> _entries;
    std::map<const ProviderBase*, ErasedFactory> _factories;
    std::vector<const ProviderBase*> _creating;
};

}  // namespace tarnwick
