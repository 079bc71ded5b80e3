// The input rules of the sign-in, registration, password-reset and binding forms: one row per
// case, each with the message the form shows (empty when the text passes); and the password
// strength the registration form shows.

#include <QTest>
#include <functional>
#include <map>

#include "password_strength.h"
#include "validators.h"

using namespace tarnwick;

namespace {
using Rule = std::function<ValidationResult(const QString& text, const QString& other)>;

// Maps each rule name used in the rows to a call of its validator; the lambdas share one signature
// so a single test can drive all of them. The static local is built once, on the first call, and
// returned by reference.
const std::map<QString, Rule>& rules() {
    static const std::map<QString, Rule> all{
        {QStringLiteral("username"),
         [](const QString& t, const QString&) { return Validators::validateUsername(t); }},
        {QStringLiteral("password"),
         [](const QString& t, const QString&) { return Validators::validatePassword(t); }},
        {QStringLiteral("sign-in username"),
         [](const QString& t, const QString&) { return Validators::validateSignInUsername(t); }},
        {QStringLiteral("sign-in password"),
         [](const QString& t, const QString&) { return Validators::validateSignInPassword(t); }},
        {QStringLiteral("new password"),
         [](const QString& t, const QString&) { return Validators::validateNewPassword(t); }},
        {QStringLiteral("confirmation"),
         [](const QString& t, const QString& password) {
             // validateConfirmation takes the password first and the typed repetition second, so
             // the row's other column goes first here; swapping them would leave the equal and
             // differing rows unchanged but would break the empty row.
             return Validators::validateConfirmation(password, t);
         }},
        {QStringLiteral("phone"),
         [](const QString& t, const QString&) { return Validators::validatePhone(t); }},
        {QStringLiteral("binding e-mail"),
         [](const QString& t, const QString&) {
             // The binding and reset forms share one e-mail check, and the EmailNoun argument
             // picks the wording; the rows below expect different messages for each.
             return Validators::validateEmail(t, EmailNoun::mailbox);
         }},
        {QStringLiteral("reset e-mail"),
         [](const QString& t, const QString&) {
             return Validators::validateEmail(t, EmailNoun::mailAddress);
         }},
        {QStringLiteral("captcha"),
         [](const QString& t, const QString&) { return Validators::validateCaptchaAnswer(t); }},
        {QStringLiteral("code"),
         [](const QString& t, const QString&) { return Validators::validateCode(t); }},
    };
    return all;
}
}  // namespace

class TestValidators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Builds one row per case; rule must be a key of rules(), and an empty message means the text
    // is expected to pass.
    void rule_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("other");  // the password a confirmation repeats
        QTest::addColumn<QString>("message");
        // The helper takes message before other, but it streams the values in column order (rule,
        // text, other, message), so the two orders must not be mixed up. other defaults to empty
        // because only confirmation rows use it.
        const auto row = [](const char* name, const char* rule, const char* text,
                            const char* message, const char* other = "") {
            QTest::newRow(name) << QString::fromUtf8(rule) << QString::fromUtf8(text)
                                << QString::fromUtf8(other) << QString::fromUtf8(message);
        };
        // Registration: 6 to 16 ASCII letters or digits.
        row("username empty", "username", "", "请输入用户名");
        // Rows 5, 6, 16 and 17 pin both ends of the length range on the exact boundary characters.
        row("username 5", "username", "abcde", "用户名至少需要6个字符");
        row("username 6", "username", "abc123", "");
        row("username 16", "username", "ABCdef0123456789", "");
        row("username 17", "username", "ABCdef01234567890", "用户名不能超过16个字符");
        row("username space", "username", "abc 123", "用户名只能包含字母和数字");
        row("username underscore", "username", "abc_123", "用户名只能包含字母和数字");
        row("username non-ASCII", "username", "玩家abcdef", "用户名只能包含字母和数字");
        row("password empty", "password", "", "请输入密码");
        row("password 5", "password", "12345", "密码至少需要6个字符");
        // Spaces count toward the six characters, so this six-character text passes even though
        // most of it is blank.
        row("password 6 with spaces", "password", " a b  ", "");
        // Sign-in: only presence and the shortest name; the service judges the rest.
        row("sign-in username empty", "sign-in username", "", "请输入用户名");
        row("sign-in username 5", "sign-in username", "abcde", "用户名至少需要6个字符");
        // Sign-in accepts characters and lengths that registration rejects (an underscore, a dot,
        // 17 characters); only emptiness and fewer than six characters fail.
        row("sign-in username other characters", "sign-in username", "old_name.01", "");
        row("sign-in username 17", "sign-in username", "ABCdef01234567890", "");
        row("sign-in password empty", "sign-in password", "", "请输入密码");
        row("sign-in password 1", "sign-in password", "x", "");
        // The password reset's new password and its repetition (the registration shows only the
        // mismatch while the repeat is typed).
        row("new password empty", "new password", "", "请输入新密码");
        row("new password 5", "new password", "12345", "密码至少需要6个字符");
        row("new password 6", "new password", "123456", "");
        row("confirmation empty", "confirmation", "", "请再次输入新密码", "abcdef");
        row("confirmation differs", "confirmation", "abcdeg", "两次输入的密码不一致", "abcdef");
        // The comparison is exact: one trailing space in the password makes an otherwise equal
        // repetition fail.
        row("confirmation differs in a space", "confirmation", "abcdef", "两次输入的密码不一致",
            "abcdef ");
        row("confirmation equal", "confirmation", "abcdef", "", "abcdef");
        // Contacts.
        row("phone empty", "phone", "", "请输入手机号");
        // The rows fix a phone number as exactly 11 digits with no prefix, starting with 1; a
        // second digit of 2 fails, while 3 and 9 pass.
        row("phone 10 digits", "phone", "1380013800", "请输入正确的手机号");
        row("phone 12 digits", "phone", "138001380001", "请输入正确的手机号");
        row("phone second digit 2", "phone", "12800138000", "请输入正确的手机号");
        row("phone with prefix", "phone", "+8613800138000", "请输入正确的手机号");
        row("phone letters", "phone", "1380013800a", "请输入正确的手机号");
        row("phone 138", "phone", "13800138000", "");
        row("phone 199", "phone", "19912345678", "");
        row("binding e-mail empty", "binding e-mail", "", "请输入邮箱");
        row("binding e-mail no domain", "binding e-mail", "player@", "请输入正确的邮箱");
        row("binding e-mail no dot", "binding e-mail", "player@example", "请输入正确的邮箱");
        row("binding e-mail space", "binding e-mail", "pla yer@example.com", "请输入正确的邮箱");
        row("binding e-mail two @", "binding e-mail", "a@@example.com", "请输入正确的邮箱");
        // The shortest shape accepted is one character, @, one character, a dot and one character.
        row("binding e-mail", "binding e-mail", "a@b.c", "");
        row("reset e-mail empty", "reset e-mail", "", "请输入邮箱地址");
        row("reset e-mail no domain", "reset e-mail", "player@", "请输入正确的邮箱地址");
        row("reset e-mail", "reset e-mail", "player@example.com", "");
        // The captcha's answer and the code.
        row("captcha empty", "captcha", "", "请输入图形验证码");
        row("captcha", "captcha", "x7", "");
        row("code empty", "code", "", "请输入验证码");
        // Codes must be exactly six characters of any kind: letters and non-ASCII text pass as
        // long as the count is six.
        row("code 5", "code", "12345", "验证码长度不正确");
        row("code 7", "code", "1234567", "验证码长度不正确");
        row("code 6 digits", "code", "123456", "");
        row("code 6 letters and digits", "code", "AB12cd", "");
        row("code 6 other characters", "code", "验证码一二三", "");
    }
    void rule() {
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(QString, other);
        QFETCH(QString, message);
        // at() throws std::out_of_range for a rule name missing from the map, so a misspelt row
        // name fails the test instead of silently passing.
        const ValidationResult result = rules().at(rule)(text, other);
        QCOMPARE(result.isValid, message.isEmpty());
        // A passing result must carry no message at all, not an empty string.
        QCOMPARE(result.errorMessage,
                 message.isEmpty() ? std::nullopt : std::optional<QString>(message));
        // A failure carries the same message onwards.
        QCOMPARE(result.toFailure().has_value(), !message.isEmpty());
        // The message is compared only when toFailure() yields a value; the previous line has
        // already checked that it does exactly when a message is expected.
        if (const auto failure = result.toFailure()) QCOMPARE(failure->message(), message);
    }

    // The register page's strength meter: one point each for length 6+, length 10+, a letter,
    // a digit and any other character.
    void strength_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("label");
        // Zero points give level 0 and an empty label.
        QTest::newRow("empty") << "" << 0 << "";
        // The points add up as: abcdefgh has eight characters and letters for 2 points, giving
        // level 1; abc123 has 6+, a letter and a digit for 3, giving level 2; abc12! adds a symbol
        // for 4, giving level 3. So 1 to 2 points map to level 1, 3 to level 2, and 4 to 5 to
        // level 3.
        QTest::newRow("6-9 letters") << "abcdefgh" << 1 << "弱";
        QTest::newRow("6-9 letters and digits") << "abc123" << 2 << "中";
        QTest::newRow("10+ letters") << "abcdefghij" << 2 << "中";
        QTest::newRow("letters, digits, symbol") << "abc12!" << 3 << "强";
        QTest::newRow("all five") << "abcdef123!" << 3 << "强";
        QTest::newRow("1-5 symbols") << "!!!" << 1 << "弱";
        // The two Chinese characters count as two characters and as the other class: six
        // characters, letters and other give 3 points, level 2.
        QTest::newRow("non-ASCII counts as other") << "密码abcd" << 2 << "中";
    }
    void strength() {
        QFETCH(QString, password);
        QFETCH(int, level);
        QFETCH(QString, label);
        const PasswordStrength s = PasswordStrengthCalculator::calculate(password);
        QCOMPARE(s.level, level);
        QCOMPARE(s.label, label);
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestValidators)
#include "tst_validators.moc"
