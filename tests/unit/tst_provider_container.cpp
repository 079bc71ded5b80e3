// Provider lifetimes, overrides, invalidation and the infrastructure entries.

#include <QSignalSpy>
#include <QTest>

#include "app_constants.h"
#include "infrastructure_providers.h"
#include "provider_container.h"
#include "services/user_api_service.h"
#include "session/session.h"
#include "shell/navigator_service.h"
#include "test_support.h"
#include "watched.h"

using namespace tarnwick;

namespace {
// Counts instances made and destroyed. Each id is the running made count, so a new id shows that
// an entry was built again; init() resets both counts before each test.
struct Counter {
    static inline int made = 0;
    static inline int released = 0;
    int id;
    Counter() : id(++made) {}
    ~Counter() { ++released; }
};

const Provider<Counter> counterProvider(QStringLiteral("counterProvider"), [](ProviderContainer&) {
    return std::make_shared<Counter>();
});
// Kept when nothing observes it, unlike counterProvider, which the tests show is dropped once its
// last observer goes.
const Provider<Counter> keptProvider(
    QStringLiteral("keptProvider"), [](ProviderContainer&) { return std::make_shared<Counter>(); },
    ProviderLifetime::KeepAlive);
struct Derived {
    std::shared_ptr<Counter> base;
};
// Its factory reads keptProvider, which makes it a dependent: invalidating keptProvider drops this
// entry as well.
const Provider<Derived> derivedProvider(QStringLiteral("derivedProvider"),
                                        [](ProviderContainer& c) {
                                            return std::make_shared<Derived>(
                                                Derived{c.read(keptProvider)});
                                        });

// The id is "u-" followed by the name; these tests read back only the username.
Session sessionOf(const char* username) {
    UserModel user;
    user.id = QStringLiteral("u-") + QString::fromLatin1(username);
    user.username = QString::fromLatin1(username);
    Session session;
    session.user = user;
    return session;
}

// A session with no user prints as "nobody", so both halves of noteSession's record stay readable.
QString nameOf(const Session& session) {
    return session.username().value_or(QStringLiteral("nobody"));
}

// A follower that notes whom it was told of and who was signed in for the notifiers then; it
// refuses a user named "refused".
QCoro::Task<> noteSession(ProviderContainer& c, Session session, QStringList& seen) {
    // The session read from the container shows whether the follower ran before the switch, seeing
    // the old user, or after it. The note is taken before the throw, so a refused user is recorded
    // as well.
    seen << nameOf(session) + QStringLiteral(" while ") + nameOf(*c.read(sessionProvider));
    if (nameOf(session) == QLatin1String("refused")) throw std::runtime_error("store unwritable");
    co_return;
}

// A per-user entry: made for one session, told when it ends.
struct PerUser {
    std::optional<QString> user;
    bool ended = false;
};
const Provider<PerUser> perUserProvider(
    QStringLiteral("perUserProvider"),
    [](ProviderContainer& c) {
        // KeepAlive, yet rebuilt on each session change: it reads sessionProvider and so follows
        // it as a dependent.
        return std::make_shared<PerUser>(PerUser{c.read(sessionProvider)->username()});
    },
    ProviderLifetime::KeepAlive);

// A notifier with a change signal, for the members that watch it.
class Ticker : public QObject {
    Q_OBJECT
public:
    static inline int released = 0;
    // Counts destructions so a test can see the shared ticker released exactly once.
    ~Ticker() override { ++released; }
    void tick(int value) { Q_EMIT ticked(value); }
Q_SIGNALS:
    void ticked(int value);
};
const Provider<Ticker> tickerProvider(QStringLiteral("tickerProvider"), [](ProviderContainer&) {
    return std::make_shared<Ticker>();
});

// An owner as the views have one: the ticker watched for as long as the owner lives.
struct TickerOwner : QObject {
    explicit TickerOwner(ProviderContainer& c)
        : ticker(c, tickerProvider, this, &Ticker::ticked, [this](int value) { seen << value; }) {}
    Watched<Ticker> ticker;
    QList<int> seen;
};

// The tests turn the event loop after an observer lets go and before checking that the entry is
// gone.
void turnEventLoop() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
}  // namespace

class TestProviderContainer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before every test function, so the counts start at zero in each.
    void init() { Counter::made = Counter::released = 0; }

    void autoDisposeIsReleasedWhenUnobserved() {
        ProviderContainer c;
        {
            // The subscription lives until the end of this block, and its end is what leaves the
            // entry unobserved.
            auto [value, sub] = c.watch(counterProvider);
            QCOMPARE(value->id, 1);
            turnEventLoop();
            QVERIFY(c.exists(counterProvider));
            QCOMPARE(c.read(counterProvider).get(), value.get());
            QCOMPARE(c.observerCount(counterProvider), 1);
        }
        turnEventLoop();
        QVERIFY(!c.exists(counterProvider));
        QCOMPARE(Counter::released, 1);
        // Id 2, since init reset made to 0 and this is the second instance built.
        QCOMPARE(c.read(counterProvider)->id, 2);  // made again on demand
    }

    void watchedMemberObservesWhileItsOwnerLives() {
        ProviderContainer c;
        Ticker::released = 0;
        auto first = std::make_unique<TickerOwner>(c);
        auto second = std::make_unique<TickerOwner>(c);
        QCOMPARE(c.observerCount(tickerProvider), 2);
        // Both owners hold the object the container holds: one entry with two observers.
        QCOMPARE(first->ticker.get(), second->ticker.get());
        QCOMPARE(first->ticker.get(), c.read(tickerProvider).get());
        first->ticker->tick(3);
        QCOMPARE(first->seen, QList<int>{3});
        QCOMPARE(second->seen, QList<int>{3});

        // The first owner gone: its call goes with it, the object stays for the second.
        Ticker* ticker = second->ticker.get();
        // The raw pointer stays valid because the second owner still observes the entry.
        first.reset();
        turnEventLoop();
        QCOMPARE(c.observerCount(tickerProvider), 1);
        QVERIFY(c.exists(tickerProvider));
        ticker->tick(4);
        QCOMPARE(second->seen, (QList<int>{3, 4}));

        // The last one gone: the object is released.
        second.reset();
        turnEventLoop();
        QCOMPARE(c.observerCount(tickerProvider), 0);
        QVERIFY(!c.exists(tickerProvider));
        // Released only once, because the two owners shared a single instance.
        QCOMPARE(Ticker::released, 1);
    }

    void watchedMemberMovesAndLetsGo() {
        ProviderContainer c;
        Watched<Counter> empty;
        QVERIFY(!empty);
        QCOMPARE(empty.get(), nullptr);

        Watched<Counter> held;
        // Assigning a built Watched to an empty one takes over its subscription, so the count is
        // 1.
        held = Watched(c, counterProvider);  // assigned after construction, as the views do
        QVERIFY(held);
        QCOMPARE(held->id, 1);
        QCOMPARE(c.observerCount(counterProvider), 1);
        Watched<Counter> moved = std::move(held);
        // A move carries the one subscription over rather than adding a second.
        QCOMPARE(c.observerCount(counterProvider), 1);
        QCOMPARE(moved->id, 1);

        // A copy of the object outlives the member, but no longer keeps it observed.
        const std::shared_ptr<Counter> kept = moved.shared();
        // The copy from shared() keeps the object alive, so nothing is released, but it is no
        // observer: the entry is dropped and the next read builds id 2.
        moved = Watched<Counter>();
        QVERIFY(!moved);
        turnEventLoop();
        QCOMPARE(c.observerCount(counterProvider), 0);
        QVERIFY(!c.exists(counterProvider));
        QCOMPARE(Counter::released, 0);
        QCOMPARE(kept->id, 1);
        QCOMPARE(c.read(counterProvider)->id, 2);
    }

    void keepAliveStaysAndInvalidateRemakes() {
        ProviderContainer c;
        const int first = c.read(keptProvider)->id;
        turnEventLoop();
        // KeepAlive: the entry is still there after the loop turns with no observer.
        QVERIFY(c.exists(keptProvider));
        QSignalSpy spy(&c, &ProviderContainer::invalidated);
        c.invalidate(keptProvider);
        // Each invalidate emits invalidated once and removes the entry until it is read again.
        QCOMPARE(spy.count(), 1);
        QVERIFY(!c.exists(keptProvider));
        QVERIFY(c.read(keptProvider)->id != first);
    }

    void invalidatingADependencyRemakesDependents() {
        ProviderContainer c;
        auto [derived, sub] = c.watch(derivedProvider);
        const Counter* base = derived->base.get();
        // Invalidating the dependency drops the dependent even while it is watched; the next read
        // builds both again, and they match.
        c.invalidate(keptProvider);
        QVERIFY(!c.exists(derivedProvider));
        auto again = c.read(derivedProvider);
        QVERIFY(again->base.get() != base);
        QCOMPARE(again->base.get(), c.read(keptProvider).get());
    }

    void overridesHandOutTheSameInstance() {
        ProviderContainer c;
        auto mine = std::make_shared<Counter>();
        c.overrideWithValue(counterProvider, mine);
        QCOMPARE(c.read(counterProvider).get(), mine.get());
        turnEventLoop();
        // invalidate does not undo an override: the same given object comes back.
        c.invalidate(counterProvider);
        QCOMPARE(c.read(counterProvider).get(), mine.get());

        ProviderContainer other;
        // overrideWith replaces the factory, and later reads use it, here giving id 100.
        other.overrideWith(counterProvider, [](ProviderContainer&) {
            auto made = std::make_shared<Counter>();
            made->id = 100;
            return made;
        });
        QCOMPARE(other.read(counterProvider)->id, 100);
    }

    void infrastructureEntriesMustBeInjected_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("api client") << 0 << QStringLiteral("ApiClient 需要在 main 中注入");
        QTest::newRow("auth repository")
            << 1 << QStringLiteral("AuthRepository 需要在 main 中注入");
        QTest::newRow("script repository")
            << 2 << QStringLiteral("ScriptRepository 需要在 main 中注入");
        QTest::newRow("client service")
            << 3 << QStringLiteral("ClientApiService 需要在 main 中注入");
        QTest::newRow("captcha service")
            << 4 << QStringLiteral("CaptchaApiService 需要在 main 中注入");
        QTest::newRow("user service") << 5 << QStringLiteral("UserApiService 需要在 main 中注入");
    }
    void infrastructureEntriesMustBeInjected() {
        QFETCH(int, which);
        QFETCH(QString, text);
        ProviderContainer c;
        try {
            // Reads the one entry the row names. None of them has a default, so read throws
            // ProviderError, and its message names the entry that must be given in main.
            switch (which) {
                case 0:
                    c.read(apiClientProvider);
                    break;
                case 1:
                    c.read(authRepositoryProvider);
                    break;
                case 2:
                    c.read(scriptRepositoryProvider);
                    break;
                case 3:
                    c.read(clientApiServiceProvider);
                    break;
                case 4:
                    c.read(captchaApiServiceProvider);
                    break;
                case 5:
                    c.read(userApiServiceProvider);
                    break;
            }
            // Reached only if the read returned instead of throwing.
            QFAIL("read did not fail");
        } catch (const ProviderError& e) {
            QCOMPARE(e.message(), text);
        }
    }

    void eventBusOverrideIsTheOneBus() {
        ProviderContainer c;
        auto bus = std::make_shared<EventBus>();
        // The override holds for this container only; a plain container makes a bus of its own.
        c.overrideWithValue(eventBusProvider, bus);
        QCOMPARE(c.read(eventBusProvider).get(), bus.get());
        ProviderContainer plain;
        auto own = plain.read(eventBusProvider);
        QVERIFY(own && own.get() != bus.get());
        turnEventLoop();
        QCOMPARE(plain.read(eventBusProvider).get(), own.get());  // kept alive once read
    }

    void tryReadGivesNothingForAMissingInjection() {
        ProviderContainer c;
        // For an entry with nothing injected, tryRead gives null where read throws.
        QCOMPARE(c.tryRead(apiClientProvider), nullptr);  // injected entry, never handed in
        QVERIFY(!c.isProvided(apiClientProvider));
        QVERIFY_THROWS_EXCEPTION(ProviderError, c.read(apiClientProvider));
        auto token = std::make_shared<int>(0);  // any pointer stands for the client here
        // The aliasing constructor shares ownership with token while pointing at token's storage;
        // the test only compares the pointer and never calls through it.
        auto client = std::shared_ptr<ApiClient>(token, reinterpret_cast<ApiClient*>(token.get()));
        c.overrideWithValue(apiClientProvider, client);
        QVERIFY(c.isProvided(apiClientProvider));
        QCOMPARE(c.tryRead(apiClientProvider).get(), client.get());
        QVERIFY(c.tryRead(eventBusProvider));  // an entry with a default is made as by read
    }

    void aNewSessionRebuildsWhatWasMadeForTheOldOne() {
        ProviderContainer c;
        // No user at the start, so the per-user entry built next records no user.
        QCOMPARE(c.read(sessionProvider)->username(), std::nullopt);
        const auto guest = c.read(perUserProvider);
        QCOMPARE(guest->user, std::nullopt);
        QObject context;
        int endings = 0;
        // Registers a callback with context as its owner; the counts below show when it fires.
        onSessionEnd(c, &context, [&] { ++endings; });

        setSession(c, sessionOf("player01"));
        QCOMPARE(endings, 1);
        const auto first = c.read(perUserProvider);
        // The guest instance is not reused after sign-in: the switch rebuilt the per-user entry.
        QVERIFY(first != guest);
        QCOMPARE(first->user, std::optional<QString>(QStringLiteral("player01")));
        QCOMPARE(c.read(perUserProvider), first);  // kept within the session

        setSession(c, sessionOf("player02"));
        QCOMPARE(endings, 1);  // told once, for the session current when it asked
        QCOMPARE(c.read(perUserProvider)->user, std::optional<QString>(QStringLiteral("player02")));
        QCOMPARE(c.read(keptProvider)->id, 1);
        setSession(c, Session{});
        QCOMPARE(c.read(keptProvider)->id, 1);  // what does not read the session stays
        QCOMPARE(c.read(perUserProvider)->user, std::nullopt);
    }

    // What follows the session outside the notifiers takes up a user before the notifiers are
    // made for it, and lets the user go once the notifiers of the session are gone; a follower
    // that fails stops a sign-in before anything is made for the user.
    void followersComeBeforeASignInAndAfterASignOut() {
        ProviderContainer c;
        QStringList seen;
        auto followers = std::make_shared<SessionFollowers>();
        // The only follower records each session it is handed; overriding sessionFollowersProvider
        // is how the container gets it.
        followers->followers = {[&c, &seen](const Session& s) { return noteSession(c, s, seen); }};
        c.overrideWithValue(sessionFollowersProvider, followers);

        // test::await runs the change to its end, and the refused case below shows it passes on
        // what the change throws.
        test::await(changeSession(c, sessionOf("player01")));
        QCOMPARE(c.read(perUserProvider)->user, std::optional<QString>(QStringLiteral("player01")));
        test::await(changeSession(c, Session{}));
        QCOMPARE(c.read(perUserProvider)->user, std::nullopt);
        // On sign-in the follower ran while nobody was signed in, before the switch; on sign-out
        // it saw no user both ways, after the switch.
        QCOMPARE(seen, (QStringList{QStringLiteral("player01 while nobody"),
                                    QStringLiteral("nobody while nobody")}));

        bool thrown = false;
        try {
            test::await(changeSession(c, sessionOf("refused")));
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        // The follower's exception reaches the caller, and the session is left as it was.
        QVERIFY(thrown);
        QCOMPARE(c.read(sessionProvider)->username(), std::nullopt);  // nobody signed in
        QCOMPARE(c.read(perUserProvider)->user, std::nullopt);
    }

    void navigatorKeyIsWrittenOnce() {
        // One instance for the whole process, so what this test sets stays set for the rest of the
        // run.
        auto& service = NavigatorService::instance();
        QCOMPARE(service.currentContext(), nullptr);
        // The first set succeeds; setting the key again throws logic_error, even with the same
        // key.
        service.setNavigatorKey(NavigatorService::navigatorKey());
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 service.setNavigatorKey(NavigatorService::navigatorKey()));
        QCOMPARE(service.currentContext(), nullptr);  // nothing mounted yet
        {
            QObject navigator;
            // Attaching the object to the key makes it the current context until it is destroyed
            // at the end of the block.
            NavigatorService::navigatorKey()->attach(&navigator);
            QCOMPARE(service.currentContext(), &navigator);
        }
        QCOMPARE(service.currentContext(), nullptr);  // gone with the navigator
    }

    void displayVersion() {
        // Formats the version, a space and the build in brackets.
        QCOMPARE(AppConstants::displayVersionOf(QStringLiteral("2.1.0"), QStringLiteral("15")),
                 QStringLiteral("2.1.0 (15)"));
        AppConstants::initialize(QStringLiteral("1.0.0"), QStringLiteral("3"));
        QCOMPARE(AppConstants::displayVersion(), QStringLiteral("1.0.0 (3)"));
        QVERIFY_THROWS_EXCEPTION(
            std::logic_error, AppConstants::initialize(QStringLiteral("x"), QStringLiteral("y")));
    }
};

QTEST_GUILESS_MAIN(TestProviderContainer)
#include "tst_provider_container.moc"
