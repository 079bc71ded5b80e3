// The INI preferences store: typed values, persistence, damaged files, unwritable folders.

#ifndef _WIN32
#include <unistd.h>
#endif
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "settings_preferences.h"
#include "test_support.h"

using namespace tarnwick;

// Each test works in a QTemporaryDir of its own, so every store starts from a file no other test
// has touched.
class TestPreferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedValuesSurviveReopening() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.ini"));
        {
            // This store lives only in the enclosing block, so the one opened after it reads what
            // reached the file, not what one object holds in memory.
            SettingsPreferences p(file);
            p.setBool(QStringLiteral("login_window_maximized"), true);
            // A value beyond the 32-bit range checks that integers are stored and read as 64-bit.
            p.setInt(QStringLiteral("count"), 1234567890123);
            p.setDouble(QStringLiteral("login_window_width"), 1000.5);
            p.setString(QStringLiteral("current_username"), QStringLiteral("玩家, \"one\" @home"));
            p.setStringList(QStringLiteral("list3"), {QStringLiteral("1=C:/a=b.exe"),
                                                      QStringLiteral("2"), QStringLiteral("x, y")});
            p.setStringList(QStringLiteral("list1"), {QStringLiteral("only")});
            // One-item and empty lists each come back as they went in: an empty list reads as an
            // empty list, not as absent.
            p.setStringList(QStringLiteral("list0"), {});
        }
        SettingsPreferences p(file);
        QCOMPARE(p.getBool(QStringLiteral("login_window_maximized")), std::optional<bool>(true));
        QCOMPARE(p.getInt(QStringLiteral("count")), std::optional<qint64>(1234567890123));
        QCOMPARE(p.getDouble(QStringLiteral("login_window_width")), std::optional<double>(1000.5));
        QCOMPARE(p.getString(QStringLiteral("current_username")),
                 std::optional<QString>(QStringLiteral("玩家, \"one\" @home")));
        QCOMPARE(p.getStringList(QStringLiteral("list3")),
                 std::optional<QStringList>(QStringList{
                     QStringLiteral("1=C:/a=b.exe"), QStringLiteral("2"), QStringLiteral("x, y")}));
        QCOMPARE(p.getStringList(QStringLiteral("list1")),
                 std::optional<QStringList>(QStringList{QStringLiteral("only")}));
        QCOMPARE(p.getStringList(QStringLiteral("list0")),
                 std::optional<QStringList>(QStringList{}));
    }

    void absentAndMistypedValuesAreNothing() {
        QTemporaryDir dir;
        SettingsPreferences p(dir.filePath(QStringLiteral("p.ini")));
        QCOMPARE(p.getBool(QStringLiteral("nope")), std::nullopt);
        QCOMPARE(p.getStringList(QStringLiteral("nope")), std::nullopt);
        p.setString(QStringLiteral("s"), QStringLiteral("abc"));
        // "abc", stored as a string, reads as nothing through the int, double and bool getters,
        // not as 0 or false.
        QCOMPARE(p.getInt(QStringLiteral("s")), std::nullopt);
        QCOMPARE(p.getDouble(QStringLiteral("s")), std::nullopt);
        QCOMPARE(p.getBool(QStringLiteral("s")), std::nullopt);
        p.remove(QStringLiteral("s"));
        QVERIFY(!p.contains(QStringLiteral("s")));
        QCOMPARE(p.getString(QStringLiteral("s")), std::nullopt);
    }

    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("content");
        // The length 17 is given because the bytes hold NULs; without it the array would end at
        // the first one.
        QTest::newRow("binary garbage")
            << QByteArray("\x00\xff\xfe[\x01\x02=\x03\n\x00garbage\xc3\x28", 17);
        QTest::newRow("truncated variant")
            << QByteArray("[General]\nlogin_window_width=@Variant(\\0\\0\\0\\x6\n");
        QTest::newRow("unclosed section") << QByteArray("[General\ncurrent_username=abc\n");
        QTest::newRow("truncated mid-line") << QByteArray("[General]\nlogin_window_maximized=tr");
    }
    void damagedFiles() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.ini"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Records the log so the message about the damaged file can be checked below.
        test::LogRecorder log;
        SettingsPreferences p(file);
        // Whatever cannot be read is absent; nothing crashes.
        QCOMPARE(p.getDouble(QStringLiteral("login_window_width")), std::nullopt);
        QCOMPARE(p.getBool(QStringLiteral("login_window_maximized")), std::nullopt);
        // The store goes on working and what it writes is kept.
        p.setString(QStringLiteral("current_username"), QStringLiteral("after"));
        SettingsPreferences again(file);
        QCOMPARE(again.getString(QStringLiteral("current_username")),
                 std::optional<QString>(QStringLiteral("after")));
        // A file moved aside is kept, not lost, and said in the log.
        if (!p.quarantinedFile().isEmpty()) {
            // Runs only when the store moved the file aside; a damaged file read without moving it
            // leaves the name empty and skips these checks.
            QFile kept(p.quarantinedFile());
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // The moved copy holds the original bytes unchanged; these inputs are far below the
            // size cap on copies.
            QCOMPARE(kept.readAll(), content);
            QVERIFY(log.text().contains(QStringLiteral("偏好设置文件已损坏")));
        }
    }

    void damagedCopiesAreFewAndShort() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.ini"));
        QStringList aside;
        for (int i = 0; i < 5; ++i) {
            // Each of the five rounds expects one error line with this text, since every open
            // meets a damaged file.
            test::expectErrorLine(QStringLiteral("偏好设置文件已损坏"));
            {
                // The file is the 9-byte broken header followed by 3 << 20 = 3,145,728 bytes of a
                // letter that differs from round to round.
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
                // A damaged start, then megabytes of whatever followed it.
                f.write(QByteArray("[General\n") + QByteArray(3 << 20, char('a' + i)));
            }
            SettingsPreferences p(file);
            QVERIFY(!p.quarantinedFile().isEmpty());
            aside << p.quarantinedFile();
            QTest::qWait(2);  // distinct times in the names
        }
        const QStringList left =
            QDir(dir.path())
                .entryList({QStringLiteral("p.ini.damaged-*")}, QDir::Files, QDir::Name);
        // After five damaged opens only kKeptDamagedCopies copies remain, and the copies from the
        // last three rounds are among them, so the older ones go first.
        QCOMPARE(left.size(), SettingsPreferences::kKeptDamagedCopies);
        for (int i = 2; i < 5; ++i)  // the newest three
            QVERIFY(left.contains(QFileInfo(aside[i]).fileName()));
        for (const QString& name : left) {
            QFile kept(dir.filePath(name));
            // Each kept copy is cut to exactly the byte cap and keeps the start of the file, here
            // the nine bytes of the broken header.
            QCOMPARE(kept.size(), SettingsPreferences::kMaxDamagedCopyBytes);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QVERIFY(kept.read(9) == "[General\n");
        }
    }

    void unwritableFolderThrowsOnWrite() {
#ifdef Q_OS_WIN
        QSKIP("Windows has no read-only folders: a folder's read-only flag does not stop writes");
#else
        if (geteuid() == 0) QSKIP("root writes into read-only folders");
#endif
        QTemporaryDir dir;
        const QString sub = dir.filePath(QStringLiteral("ro"));
        QDir().mkpath(sub);
        // Read and search but no write, so p.ini cannot be created inside.
        QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        SettingsPreferences p(sub + QStringLiteral("/p.ini"));
        // Opening the store does not throw; the failure comes out as PreferencesError on the first
        // write.
        QVERIFY_THROWS_EXCEPTION(PreferencesError, p.setBool(QStringLiteral("x"), true));
        // Write permission is given back so that QTemporaryDir can remove the folder.
        QFile::setPermissions(
            sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void pathThatIsAFileThrowsOnWrite() {
        // Works as root too: the "folder" is a regular file.
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("blocker"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The parent of p.ini is a regular file, so no folder can be made for it, whatever rights
        // the user has.
        SettingsPreferences p(blocker + QStringLiteral("/p.ini"));
        QVERIFY_THROWS_EXCEPTION(PreferencesError, p.setBool(QStringLiteral("x"), true));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
