/*
 * Builds partly hidden forms of phone numbers, e-mail addresses and account names. Input that does
 * not fit the expected shape comes back unchanged from the code-step functions and empty from the
 * profile ones.
 */
#include "contact_masks.h"

#include <QRegularExpression>
#include <QStringList>

namespace tarnwick::ContactMasks {

QString phoneForCodeStep(const QString& phone) {
    // Only the length is checked, not the digits: "13812345678" becomes "138****5678".
    if (phone.size() != 11) return phone;
    return phone.left(3) + QStringLiteral("****") + phone.right(4);
}

QString emailForCodeStep(const QString& email) {
    const QStringList parts = email.split(QLatin1Char('@'));
    if (parts.size() != 2 || parts[0].size() <= 2) return email;
    return parts[0].left(2) + QStringLiteral("***@") + parts[1];
}

QString maskPhone(const QString& phone) {
    if (phone.isEmpty()) return {};
    QString rest = phone.startsWith(QLatin1Char('+')) ? phone.mid(1) : phone;
    // "+8613812345678" loses the "+" and then the "86", which leaves 11 digits; a 13-character
    // rest that does not start with 86 fails the next check.
    if (rest.startsWith(QLatin1String("86")) && rest.size() == 13) rest = rest.mid(2);
    if (rest.size() != 11) return {};
    static const QRegularExpression digits(QStringLiteral("(\\d{3})\\d{4}(\\d{4})"));
    const QRegularExpressionMatch m = digits.match(rest);
    // The unanchored pattern still needs 11 digits in a row, so an 11-character rest with any
    // non-digit finds no match and is returned unmasked.
    if (!m.hasMatch()) return rest;
    return rest.left(m.capturedStart()) + m.captured(1) + QStringLiteral("****") + m.captured(2) +
           rest.mid(m.capturedEnd());
}

QString maskEmail(const QString& email) {
    if (email.isEmpty()) return {};
    const QStringList parts = email.split(QLatin1Char('@'));
    if (parts.size() != 2) return {};
    const QString local = parts[0].size() > 3 ? parts[0].left(3) : parts[0];
    return local + QStringLiteral("***@") + parts[1];
}

QString maskAccount(const QString& name) {
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    if (at > 0 && name.indexOf(QLatin1Char('@'), at + 1) < 0)
        return name.left(1) + QStringLiteral("***") + name.mid(at);
    static const QRegularExpression phone(QStringLiteral("^\\d{11}$"));
    if (phone.match(name).hasMatch()) return phoneForCodeStep(name);
    if (name.size() < 3) return QStringLiteral("***");
    return name.left(1) + QStringLiteral("***") + name.right(1);
}

}  // namespace tarnwick::ContactMasks
