// Tokens, remembered credentials, the MD5 digest and the device identity.

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "crypto_utils.h"
#include "device_utils.h"
#include "services/credential_manager.h"
#include "services/secure_data_service.h"
#include "services/token_manager.h"
#include "settings_preferences.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

namespace {
// Renders the time as local ISO text cut to its first 19 characters, such as
// "yyyy-MM-ddTHH:mm:ss". This drops any offset or "Z" suffix, which is the form the token and
// credential expiries are compared against.
QString isoLocal(const QDateTime& t) {
    return t.toLocalTime().toString(Qt::ISODate).left(19);
}
}  // namespace

// Each test runs against an in-memory protected store and a fake clock. The store records every
// read-free write and remove in operations, so the tests can check both the stored values and the
// order of calls.
class TestSessionStorage : public QObject {
    Q_OBJECT

    std::shared_ptr<test::MemoryProtectedStore> store;
    std::shared_ptr<SecureDataService> secure;
    // The managers take this clock instead of the system time, so expiry arithmetic is exact.
    // Tests advance it, which is why init() sets it back.
    test::FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(12, 0))};

private Q_SLOTS:
    // QtTest calls this before every test slot. A new store means operations and values always
    // start empty.
    void init() {
        store = std::make_shared<test::MemoryProtectedStore>();
        secure = std::make_shared<SecureDataService>(store);
        clock.set(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    }

    // When no expiry is given, saveTokens writes access, refresh and expiry in that order. The
    // expiry defaults to now + 7200 s, stored as local text without a "Z".
    void saveTokensWritesInOrderWithDefaultExpiry() {
        TokenManager tokens(secure, &clock);
        await(tokens.saveTokens(QStringLiteral("a1"), std::nullopt, QStringLiteral("r1")));
        QCOMPARE(store->operations, (QStringList{QStringLiteral("write:access_token"),
                                                 QStringLiteral("write:refresh_token"),
                                                 QStringLiteral("write:token_expires_at")}));
        QCOMPARE(store->values.value(QStringLiteral("token_expires_at")),
                 isoLocal(clock.now().addSecs(7200)));
        QVERIFY(
            !store->values.value(QStringLiteral("token_expires_at")).endsWith(QLatin1Char('Z')));
        QVERIFY(await(tokens.hasValidToken()));
    }

    // Starts with an explicit far-off expiry. The update with std::nullopt then replaces it with
    // the two-hour default, while the refresh token is neither written nor lost.
    void updateAccessTokenKeepsRefreshToken() {
        TokenManager tokens(secure, &clock);
        await(tokens.saveTokens(QStringLiteral("a1"), QStringLiteral("2030-01-01T00:00:00Z"),
                                QStringLiteral("r1")));
        // Clears the log so only the writes made by updateAccessToken are compared.
        store->operations.clear();
        await(tokens.updateAccessToken(QStringLiteral("a2"), std::nullopt));
        QCOMPARE(store->operations, (QStringList{QStringLiteral("write:access_token"),
                                                 QStringLiteral("write:token_expires_at")}));
        QCOMPARE(await(tokens.getRefreshToken()), std::optional<QString>(QStringLiteral("r1")));
        QCOMPARE(await(tokens.getAccessToken()), std::optional<QString>(QStringLiteral("a2")));
        QCOMPARE(await(tokens.getTokenExpiresAt()),
                 std::optional<QString>(isoLocal(clock.now().addSecs(7200))));
        await(tokens.saveRefreshToken(QStringLiteral("r2")));
        QCOMPARE(await(tokens.getRefreshToken()), std::optional<QString>(QStringLiteral("r2")));
    }

    // A token counts as expired unless its expiry is at least five minutes after now. 4 minutes
    // ahead is expired, while exactly 5 and 6 minutes are not. A missing or unparseable expiry is
    // treated as expired.
    void expiryRule_data() {
        QTest::addColumn<QString>("expiresAt");  // empty: nothing stored
        QTest::addColumn<bool>("expired");
        const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("unparseable") << QStringLiteral("soon") << true;
        QTest::newRow("4 minutes ahead") << isoLocal(now.addSecs(4 * 60)) << true;
        QTest::newRow("6 minutes ahead") << isoLocal(now.addSecs(6 * 60)) << false;
        QTest::newRow("exactly 5 minutes ahead") << isoLocal(now.addSecs(5 * 60)) << false;
        QTest::newRow("past") << isoLocal(now.addSecs(-1)) << true;
        // Text carrying a zone is read in that zone. The +08:00 row is still only 4 minutes ahead
        // in absolute time, so it is expired.
        QTest::newRow("zoned, 6 minutes ahead")
            << now.addSecs(6 * 60).toUTC().toString(Qt::ISODate) << false;
        QTest::newRow("zoned offset, 4 minutes ahead")
            << now.addSecs(4 * 60).toOffsetFromUtc(8 * 3600).toString(Qt::ISODate) << true;
        // A fractional-seconds suffix still parses: one hour ahead is valid.
        QTest::newRow("with milliseconds")
            << isoLocal(now.addSecs(3600)) + QStringLiteral(".250") << false;
    }
    // Seeds the store directly, bypassing TokenManager. An access token is always present, so only
    // the expiry decides, and hasValidToken must be the exact inverse of isTokenExpired.
    void expiryRule() {
        QFETCH(QString, expiresAt);
        QFETCH(bool, expired);
        TokenManager tokens(secure, &clock);
        store->values[QStringLiteral("access_token")] = QStringLiteral("a");
        if (!expiresAt.isEmpty()) store->values[QStringLiteral("token_expires_at")] = expiresAt;
        QCOMPARE(await(tokens.isTokenExpired()), expired);
        QCOMPARE(await(tokens.hasValidToken()), !expired);
    }

    // An empty access token is not valid, even with a fresh default expiry.
    void emptyAccessTokenIsNotValid() {
        TokenManager tokens(secure, &clock);
        await(tokens.saveTokens(QString(), std::nullopt, QStringLiteral("r")));
        QVERIFY(!await(tokens.hasValidToken()));
    }

    // clearTokens removes the three keys in the same order saveTokens wrote them and leaves
    // nothing behind.
    void clearTokensDeletesAllThreeInOrder() {
        TokenManager tokens(secure, &clock);
        await(tokens.saveTokens(QStringLiteral("a"), std::nullopt, QStringLiteral("r")));
        store->operations.clear();
        await(tokens.clearTokens());
        QCOMPARE(store->operations, (QStringList{QStringLiteral("remove:access_token"),
                                                 QStringLiteral("remove:refresh_token"),
                                                 QStringLiteral("remove:token_expires_at")}));
        QVERIFY(store->values.isEmpty());
    }

    void storeErrorsReachTheCaller() {
        TokenManager tokens(secure, &clock);
        // Every store call now fails. The ProtectedStoreError must surface through await instead
        // of turning into an empty optional.
        store->failWith = QStringLiteral("keyring locked");
        QVERIFY_THROWS_EXCEPTION(ProtectedStoreError, await(tokens.getAccessToken()));
    }

    void rememberedCredentials() {
        test::MemoryPreferences prefs;
        CredentialManager creds(secure, prefs, &clock);
        // The two flags map to remember-me and auto-login, as the checks below show. The
        // remembered-credential expiry is now + 604800 s (seven days), kept in the protected
        // store.
        await(creds.saveCredentials(QStringLiteral("player01"), QStringLiteral("Secret 1"), true,
                                    true));
        QCOMPARE(await(creds.getSavedUsername()),
                 std::optional<QString>(QStringLiteral("player01")));
        QCOMPARE(await(creds.getSavedPassword()),
                 std::optional<QString>(QStringLiteral("Secret 1")));
        QCOMPARE(store->values.value(QStringLiteral("remember_me_expires")),
                 isoLocal(clock.now().addSecs(604800)));
        QVERIFY(creds.isRememberMeEnabled());
        QVERIFY(creds.isAutoLoginEnabled());
        // The password never lands in the preferences.
        for (const QVariant& v : prefs.values)
            QVERIFY(!v.toString().contains(QStringLiteral("Secret")));

        // Sign-out keeps the name and password but stops the automatic sign-in.
        await(creds.clearAutoLogin());
        QVERIFY(!creds.isAutoLoginEnabled());
        QVERIFY(creds.isRememberMeEnabled());
        QCOMPARE(await(creds.getSavedPassword()),
                 std::optional<QString>(QStringLiteral("Secret 1")));

        // Seven days hold; eight do not.
        clock.advance(7 * 86400 - 60);
        QVERIFY(await(creds.areCredentialsValid()));
        clock.advance(86400);
        QVERIFY(!await(creds.areCredentialsValid()));
    }

    void signInWithoutRememberMeClearsEverything() {
        test::MemoryPreferences prefs;
        // Plants the three cred_* preference keys, so the test can show that turning remember-me
        // off also wipes them.
        for (const char* legacy : {"cred_username", "cred_password", "cred_expires_at"})
            prefs.setString(QString::fromLatin1(legacy), QStringLiteral("old"));
        CredentialManager creds(secure, prefs, &clock);
        await(creds.saveCredentials(QStringLiteral("u"), QStringLiteral("p"), true, true));
        // Saving again with remember-me off removes the stored name, password and expiry, along
        // with the cred_* keys and the flags. This leaves both stores empty.
        await(creds.saveCredentials(QStringLiteral("u"), QStringLiteral("p"), false, true));
        QVERIFY(store->values.isEmpty());
        QVERIFY(prefs.values.isEmpty());
        QVERIFY(!creds.isRememberMeEnabled());
        QVERIFY(!creds.isAutoLoginEnabled());
        QVERIFY(!await(creds.areCredentialsValid()));
    }

    void unparseableCredentialExpiryIsInvalid() {
        test::MemoryPreferences prefs;
        CredentialManager creds(secure, prefs, &clock);
        // An expiry that cannot be parsed makes the credentials invalid rather than
        // never-expiring.
        store->values[QStringLiteral("remember_me_expires")] = QStringLiteral("never");
        QVERIFY(!await(creds.areCredentialsValid()));
    }

    // The rows cover empty, ASCII and non-ASCII input. The expected digests are 32 lowercase hex
    // characters.
    void md5Digest_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QString() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        QTest::newRow("ascii") << QStringLiteral("password123")
                               << QStringLiteral("482c811da5d5b4bc6d497ffa98491e38");
        QTest::newRow("utf-8") << QStringLiteral("密码")
                               << QStringLiteral("a8105204604a0b11e916f3879aae3b0b");
    }
    void md5Digest() {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(crypto_utils::md5Hash(text), digest);
    }

    // Whatever the input bytes, formatUuid puts a 4 at position 14 and one of 8, 9, a or b at
    // position 19. With all bytes 0xFF, the version nibble becomes 4 and the variant nibble
    // becomes b, as the expected text shows.
    void uuidFormatting() {
        std::array<quint8, 16> zeros{};
        QCOMPARE(DeviceUtils::formatUuid(zeros),
                 QStringLiteral("00000000-0000-4000-8000-000000000000"));
        std::array<quint8, 16> ones;
        ones.fill(0xFF);
        QCOMPARE(DeviceUtils::formatUuid(ones),
                 QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff"));
        const QRegularExpression shape(QStringLiteral(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QSet<QString> seen;
        // Every one of 200 generated ids must have the version-4 shape. A set size of 200 shows no
        // id repeated.
        for (int i = 0; i < 200; ++i) {
            const QString id = DeviceUtils::generateDeviceId();
            QCOMPARE(id.size(), 36);
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 200);
    }

    // The id lives in an ini file in a temporary directory. Re-initialising DeviceUtils on the
    // same file must read back the same id.
    void deviceIdSurvivesRestart() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("preferences.ini"));
        QString first;
        {
            // Releases first, so the id comes from this file and not from state left by an earlier
            // test.
            DeviceUtils::release();
            DeviceUtils::init(std::make_shared<SettingsPreferences>(file));
            first = await(DeviceUtils::getDeviceId());
            QCOMPARE(first.size(), 36);
            QCOMPARE(first.at(14), QLatin1Char('4'));
            QVERIFY(QStringLiteral("89ab").contains(first.at(19)));
            QCOMPARE(await(DeviceUtils::getDeviceId()), first);
            // Device info reports a fixed device_name and device_type, with device_id equal to the
            // stored id.
            const auto info = await(DeviceUtils::getDeviceInfo());
            QCOMPARE(info.value(QStringLiteral("device_name")), QStringLiteral("Windows电脑"));
            QCOMPARE(info.value(QStringLiteral("device_id")), first);
            QCOMPARE(info.value(QStringLiteral("device_type")), QStringLiteral("pc"));
        }
        DeviceUtils::release();
        DeviceUtils::init(std::make_shared<SettingsPreferences>(file));
        QCOMPARE(await(DeviceUtils::getDeviceId()), first);
        // Releases again so DeviceUtils no longer points at the temporary file, which is removed
        // when dir goes out of scope.
        DeviceUtils::release();
    }
};

QTEST_GUILESS_MAIN(TestSessionStorage)
#include "tst_session_storage.moc"
