// Tokens and remembered credentials through the real Secret Service of the test session.

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "keychain_protected_store.h"
#include "services/credential_manager.h"
#include "services/secure_data_service.h"
#include "services/token_manager.h"
#include "settings_preferences.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

// Each slot works on the real keychain-backed store under the service name drawn for this object,
// so both tests share one set of entries during a run.
class TestKeychainStore : public QObject {
    Q_OBJECT

    // A service name of this run only, so no real entries are touched.
    QString service =
        QStringLiteral("Tarnwick-test-%1").arg(QRandomGenerator::system()->generate());

private Q_SLOTS:
    void readWriteDeleteRoundTrip() {
        KeychainProtectedStore store(service);
        // A key that was never written reads back as an empty optional, not as a failure.
        QCOMPARE(await(store.read(QStringLiteral("absent"))), std::nullopt);
        // The value mixes non-ASCII text with spaces, so the round trip checks that the stored
        // text comes back unchanged.
        await(store.write(QStringLiteral("k"), QStringLiteral("值 with spaces")));
        QCOMPARE(await(store.read(QStringLiteral("k"))),
                 std::optional<QString>(QStringLiteral("值 with spaces")));
        // Writing the same key again replaces its value, so the next read must return the second
        // value.
        await(store.write(QStringLiteral("k"), QStringLiteral("second")));
        QCOMPARE(await(store.read(QStringLiteral("k"))),
                 std::optional<QString>(QStringLiteral("second")));
        await(store.remove(QStringLiteral("k")));
        QCOMPARE(await(store.read(QStringLiteral("k"))), std::nullopt);
        await(store.remove(QStringLiteral("k")));  // deleting what is gone is fine
    }

    // The objects in the first block are destroyed before the second set is built, so every later
    // read must come from the keychain and not from memory held by the first objects.
    void tokensAndCredentialsSurviveANewStoreObject() {
        QTemporaryDir dir;
        // Both CredentialManager objects share this preferences file, which sits in a temporary
        // directory that is removed when the test ends.
        SettingsPreferences prefs(dir.filePath(QStringLiteral("p.ini")));
        {
            auto secure = std::make_shared<SecureDataService>(
                std::make_shared<KeychainProtectedStore>(service));
            TokenManager tokens(secure);
            await(tokens.saveTokens(QStringLiteral("access-abc"), std::nullopt,
                                    QStringLiteral("refresh-xyz")));
            CredentialManager creds(secure, prefs);
            await(creds.saveCredentials(QStringLiteral("player01"), QStringLiteral("pa ss"), true,
                                        false));
        }
        auto secure =
            std::make_shared<SecureDataService>(std::make_shared<KeychainProtectedStore>(service));
        TokenManager tokens(secure);
        QCOMPARE(await(tokens.getAccessToken()),
                 std::optional<QString>(QStringLiteral("access-abc")));
        QCOMPARE(await(tokens.getRefreshToken()),
                 std::optional<QString>(QStringLiteral("refresh-xyz")));
        QVERIFY(await(tokens.hasValidToken()));
        CredentialManager creds(secure, prefs);
        QCOMPARE(await(creds.getSavedUsername()),
                 std::optional<QString>(QStringLiteral("player01")));
        // The password contains a space and is compared whole, so the space survives the keychain
        // round trip.
        QCOMPARE(await(creds.getSavedPassword()), std::optional<QString>(QStringLiteral("pa ss")));
        QVERIFY(await(creds.areCredentialsValid()));

        // Secrets stay out of the preferences file. It is closed again before the next change:
        // Windows cannot replace a file that is open.
        QByteArray onDisk;
        {
            // This inner scope closes the file before clearTokens and clearCredentials run below.
            QFile file(prefs.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            onDisk = file.readAll();
        }
        QVERIFY(onDisk.contains("cred_remember_me"));
        // Neither the raw password nor the access token may appear in the file, so both were kept
        // in the keychain.
        QVERIFY(!onDisk.contains("pa ss"));
        QVERIFY(!onDisk.contains("access-abc"));

        // Clearing removes this run's keychain entries, so the reads below must come back empty.
        await(tokens.clearTokens());
        await(creds.clearCredentials());
        QCOMPARE(await(tokens.getAccessToken()), std::nullopt);
        QCOMPARE(await(creds.getSavedPassword()), std::nullopt);
    }
};

// The test runs without a GUI application object, and the moc include supplies the slot metadata
// QTest uses to find the tests.
QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_keychain_store.moc"
