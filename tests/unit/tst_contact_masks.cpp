// How contacts are shown partly hidden: in the code step of a verification and in the profile.

#include <QTest>

#include "contact_masks.h"

using namespace tarnwick;

// Each *_data slot adds named rows, and QTest runs the slot of the same name without the suffix
// once per row, reading the columns by name with QFETCH.
class TestContactMasks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // maskPhone removes a leading "+86" or "86", then masks only exactly 11 digits: the first 3,
    // four stars, then the last 4, so 13800138000 becomes 138 + **** + 8000. The "bind" rows
    // expect an empty result, which tells the profile there is no usable number.
    void profile_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("+86 prefix") << "+8613800138000"
                                    << "138****8000";
        QTest::newRow("86 without +") << "8613800138000"
                                      << "138****8000";
        QTest::newRow("bare 11 digits") << "13800138000"
                                        << "138****8000";
        QTest::newRow("empty: bind") << ""
                                     << "";
        QTest::newRow("10 digits: bind") << "1380013800"
                                         << "";
        // Once +86 is stripped, 1380013800 is 10 digits, so it gets the same empty result as the
        // bare 10-digit row, not a mask of the remaining digits.
        QTest::newRow("+86 and 10 digits: bind") << "+861380013800"
                                                 << "";
        // Eleven characters that are not all digits come back exactly as typed. The 10-digit rows,
        // by contrast, come back empty.
        QTest::newRow("11 characters, not all digits, unchanged") << "138-0013-80"
                                                                  << "138-0013-80";
    }
    void profile() {
        QFETCH(QString, phone);
        QFETCH(QString, shown);
        QCOMPARE(ContactMasks::maskPhone(phone), shown);
    }

    // maskEmail keeps at most the first 3 characters of the local part and always adds three stars
    // before the "@" and the domain. A local part of 3 or fewer characters is therefore shown
    // whole, as in abc***. Text without exactly one "@" gives an empty string.
    void profileEmail_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("shown");
        QTest::newRow("long local part keeps 3") << "player@example.com"
                                                 << "pla***@example.com";
        QTest::newRow("3 characters kept whole") << "abc@example.com"
                                                 << "abc***@example.com";
        QTest::newRow("1 character") << "a@example.com"
                                     << "a***@example.com";
        QTest::newRow("no @") << "example.com"
                              << "";
        QTest::newRow("two @") << "a@b@c"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void profileEmail() {
        QFETCH(QString, email);
        QFETCH(QString, shown);
        QCOMPARE(ContactMasks::maskEmail(email), shown);
    }

    // An account name in the log and the diagnostics.
    void account_data() {
        // maskAccount never returns empty. An 11-digit name gets the phone form. An e-mail keeps
        // its first character plus *** and the "@domain". Anything else keeps its first and last
        // character around ***, so 12 digits give 1***9 and "a@b@c" gives a***c. Fewer than 3
        // characters, or nothing at all, give only ***. Chinese characters count one each.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("user name") << QStringLiteral("player01") << QStringLiteral("p***1");
        QTest::newRow("phone") << QStringLiteral("13912345678") << QStringLiteral("139****5678");
        QTest::newRow("e-mail") << QStringLiteral("zhang.wei@example.com")
                                << QStringLiteral("z***@example.com");
        QTest::newRow("short local part")
            << QStringLiteral("ab@x.cn") << QStringLiteral("a***@x.cn");
        QTest::newRow("two @") << QStringLiteral("a@b@c") << QStringLiteral("a***c");
        QTest::newRow("short") << QStringLiteral("ab") << QStringLiteral("***");
        QTest::newRow("empty") << QString() << QStringLiteral("***");
        QTest::newRow("12 digits") << QStringLiteral("139123456789") << QStringLiteral("1***9");
        QTest::newRow("chinese") << QStringLiteral("张伟玩家") << QStringLiteral("张***家");
    }
    void account() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(ContactMasks::maskAccount(name), shown);
    }

    // The code step is more lenient than the profile. A 10-digit phone is shown as typed instead
    // of empty. An e-mail keeps 2 leading characters instead of 3, and a malformed address is
    // echoed back rather than blanked.
    void codeStep() {
        QCOMPARE(ContactMasks::phoneForCodeStep(QStringLiteral("13800138000")),
                 QStringLiteral("138****8000"));
        QCOMPARE(ContactMasks::phoneForCodeStep(QStringLiteral("1380013800")),
                 QStringLiteral("1380013800"));
        QCOMPARE(ContactMasks::emailForCodeStep(QStringLiteral("player@example.com")),
                 QStringLiteral("pl***@example.com"));
        // A local part of 2 characters or fewer is shown as typed.
        QCOMPARE(ContactMasks::emailForCodeStep(QStringLiteral("ab@example.com")),
                 QStringLiteral("ab@example.com"));
        QCOMPARE(ContactMasks::emailForCodeStep(QStringLiteral("a@b@c")), QStringLiteral("a@b@c"));
    }
};

// QTEST_GUILESS_MAIN builds main() on a QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestContactMasks)
#include "tst_contact_masks.moc"
