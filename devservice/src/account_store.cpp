/*
 * Keeps the local service's accounts, sign-in sessions and per-user libraries in memory. A
 * password arrives as a digest and is stored only as a salted PBKDF2 hash. Access and refresh
 * tokens are handed to the caller once, and only their SHA-256 digests are kept, so every check
 * hashes the presented token and compares digests. The whole state serialises to versioned JSON
 * with its id counters and loads back all-or-nothing.
 */
#include "account_store.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <stdexcept>

namespace devservice {

namespace {
// checkPassword rehashes with this count. Changing it makes every stored hash fail to verify.
constexpr int kPbkdf2Iterations = 20000;

// Each byte is drawn from the system generator in the range 0–255.
QByteArray randomBytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    auto* rng = QRandomGenerator::system();
    for (char& c : out) c = static_cast<char>(rng->bounded(256));
    return out;
}

// Throws with the key's name when a required field is absent. A state file missing one is
// therefore rejected outright.
QJsonValue req(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) throw std::runtime_error(std::string("missing key ") + key);
    return v;
}
}  // namespace

// Derives a 32-byte key with HMAC-SHA256.
QByteArray AccountStore::hashPassword(const QByteArray& digest, const QByteArray& salt) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, digest, salt,
                                              kPbkdf2Iterations, 32);
}

// Sessions keep only this digest, never the token itself.
QByteArray AccountStore::tokenDigest(const QString& token) {
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

// 24 random bytes in hex give a 48-character token.
QString AccountStore::randomToken() {
    return QString::fromLatin1(randomBytes(24).toHex());
}

// Returns the first account whose name matches, ignoring letter case, or null.
Account* AccountStore::findByName(const QString& username) {
    for (Account& a : _accounts)
        if (a.username.compare(username, Qt::CaseInsensitive) == 0) return &a;
    return nullptr;
}
Account* AccountStore::findById(const QString& id) {
    for (Account& a : _accounts)
        if (a.id == id) return &a;
    return nullptr;
}
// An empty `phone` never matches. Only the "+86" prefix is stripped; other prefixes are compared
// as given.
Account* AccountStore::findByPhone(const QString& phone) {
    // "+8613800138000" and "13800138000" are the same number.
    const auto bare = [](const QString& p) {
        return p.startsWith(QLatin1String("+86")) ? p.mid(3) : p;
    };
    for (Account& a : _accounts)
        if (!phone.isEmpty() && bare(a.phone) == bare(phone)) return &a;
    return nullptr;
}
// An empty `email` never matches; otherwise letter case is ignored and the first match wins.
Account* AccountStore::findByEmail(const QString& email) {
    for (Account& a : _accounts)
        if (!email.isEmpty() && a.email.compare(email, Qt::CaseInsensitive) == 0) return &a;
    return nullptr;
}

// Ids come from a counter written in decimal: with the counter at 5, the account gets "5" and the
// counter becomes 6.
Account& AccountStore::create(const QString& username, const QString& passwordDigest, qint64 now) {
    Account a;
    a.id = QString::number(_nextUserId++);
    a.username = username;
    a.createdAt = now;
    setPassword(a, passwordDigest);
    _accounts.push_back(a);
    return _accounts.back();
}

// The digest is lowercased before hashing, so "AB12" and "ab12" check the same.
bool AccountStore::checkPassword(const Account& account, const QString& passwordDigest) {
    return hashPassword(passwordDigest.toLower().toLatin1(), account.salt) == account.passwordHash;
}

// Each call draws a new salt, so setting the same password twice stores different hashes.
void AccountStore::setPassword(Account& account, const QString& passwordDigest) {
    account.salt = randomBytes(16);
    account.passwordHash = hashPassword(passwordDigest.toLower().toLatin1(), account.salt);
}

// The plain tokens exist only in the returned pair. The session stores their digests, the access
// expiry and the device.
std::pair<QString, QString> AccountStore::openSession(const QString& userId,
                                                      const QString& deviceId, qint64 expiresAt) {
    const QString access = randomToken(), refresh = randomToken();
    _sessions.push_back({userId, tokenDigest(access), tokenDigest(refresh), expiresAt, deviceId});
    return {access, refresh};
}

// Checked in this order: empty gives Missing; a matching session at or past its expiry gives
// Expired; no match gives Invalid. `userId` is written only when the result is Valid and the
// pointer is non-null.
TokenCheck AccountStore::checkAccess(const QString& token, qint64 now, QString* userId) const {
    if (token.isEmpty()) return TokenCheck::Missing;
    const QByteArray digest = tokenDigest(token);
    for (const Session& s : _sessions) {
        if (s.accessDigest != digest) continue;
        if (now >= s.accessExpiresAt) return TokenCheck::Expired;
        if (userId) *userId = s.userId;
        return TokenCheck::Valid;
    }
    return TokenCheck::Invalid;
}

// Replaces both tokens of the matching session and moves its access expiry. After a successful
// refresh, the old refresh token no longer matches anything.
std::optional<std::pair<QString, QString>> AccountStore::refresh(const QString& refreshToken,
                                                                 qint64 expiresAt) {
    if (refreshToken.isEmpty()) return std::nullopt;
    const QByteArray digest = tokenDigest(refreshToken);
    for (Session& s : _sessions) {
        if (s.refreshDigest != digest) continue;
        const QString access = randomToken(), refresh = randomToken();
        s.accessDigest = tokenDigest(access);
        s.refreshDigest = tokenDigest(refresh);
        s.accessExpiresAt = expiresAt;
        return std::make_pair(access, refresh);
    }
    return std::nullopt;
}

// Removes every session whose access digest matches. An unknown token changes nothing.
void AccountStore::closeSessionOf(const QString& accessToken) {
    const QByteArray digest = tokenDigest(accessToken);
    _sessions.erase(std::remove_if(_sessions.begin(), _sessions.end(),
                                   [&](const Session& s) { return s.accessDigest == digest; }),
                    _sessions.end());
}

// The library for `userId` is created on first use. A duplicate assistant returns false and leaves
// the entry counter untouched.
bool AccountStore::addToLibrary(const QString& userId, const QString& assistantId, qint64 now) {
    QVector<LibraryEntry>& entries = _libraries[userId];
    for (const LibraryEntry& e : entries)
        if (e.assistantId == assistantId) return false;
    entries.push_back({QString::number(_nextEntryId++), assistantId, now});
    return true;
}

// Binary fields are written as base64. The counters are saved too, so ids keep counting up after a
// reload instead of repeating.
QJsonObject AccountStore::toJson() const {
    QJsonArray accounts, sessions;
    for (const Account& a : _accounts)
        accounts.append(QJsonObject{
            {QStringLiteral("id"), a.id},
            {QStringLiteral("username"), a.username},
            {QStringLiteral("salt"), QString::fromLatin1(a.salt.toBase64())},
            {QStringLiteral("password_hash"), QString::fromLatin1(a.passwordHash.toBase64())},
            {QStringLiteral("email"), a.email},
            {QStringLiteral("phone"), a.phone},
            {QStringLiteral("email_verified"), a.emailVerified},
            {QStringLiteral("phone_verified"), a.phoneVerified},
            {QStringLiteral("created_at"), a.createdAt},
        });
    for (const Session& s : _sessions)
        sessions.append(QJsonObject{
            {QStringLiteral("user_id"), s.userId},
            {QStringLiteral("access_digest"), QString::fromLatin1(s.accessDigest.toBase64())},
            {QStringLiteral("refresh_digest"), QString::fromLatin1(s.refreshDigest.toBase64())},
            {QStringLiteral("access_expires_at"), s.accessExpiresAt},
            {QStringLiteral("device_id"), s.deviceId},
        });
    QJsonObject libraries;
    for (auto it = _libraries.begin(); it != _libraries.end(); ++it) {
        QJsonArray entries;
        for (const LibraryEntry& e : it.value())
            entries.append(QJsonObject{{QStringLiteral("id"), e.id},
                                       {QStringLiteral("assistant_id"), e.assistantId},
                                       {QStringLiteral("created_at"), e.createdAt}});
        libraries.insert(it.key(), entries);
    }
    return QJsonObject{{QStringLiteral("version"), 1},
                       {QStringLiteral("next_user_id"), _nextUserId},
                       {QStringLiteral("next_entry_id"), _nextEntryId},
                       {QStringLiteral("accounts"), accounts},
                       {QStringLiteral("sessions"), sessions},
                       {QStringLiteral("libraries"), libraries}};
}

// Builds into a separate store and assigns it only at the end. Any throw therefore leaves the
// current state unchanged.
void AccountStore::loadJson(const QJsonObject& json) {
    if (req(json, "version").toInt() != 1) throw std::runtime_error("unknown state version");
    AccountStore loaded;
    loaded._nextUserId = req(json, "next_user_id").toInteger();
    loaded._nextEntryId = req(json, "next_entry_id").toInteger();
    for (const QJsonValue& v : req(json, "accounts").toArray()) {
        const QJsonObject o = v.toObject();
        Account a;
        a.id = req(o, "id").toString();
        a.username = req(o, "username").toString();
        a.salt = QByteArray::fromBase64(req(o, "salt").toString().toLatin1());
        a.passwordHash = QByteArray::fromBase64(req(o, "password_hash").toString().toLatin1());
        // Optional fields: a missing one becomes empty, false or 0.
        a.email = o.value(QStringLiteral("email")).toString();
        a.phone = o.value(QStringLiteral("phone")).toString();
        a.emailVerified = o.value(QStringLiteral("email_verified")).toBool();
        a.phoneVerified = o.value(QStringLiteral("phone_verified")).toBool();
        a.createdAt = o.value(QStringLiteral("created_at")).toInteger();
        // An account without an id, name or hash could never be found or signed in, so the whole
        // load fails.
        if (a.id.isEmpty() || a.username.isEmpty() || a.passwordHash.isEmpty())
            throw std::runtime_error("account without id, name or password");
        loaded._accounts.push_back(a);
    }
    for (const QJsonValue& v : req(json, "sessions").toArray()) {
        const QJsonObject o = v.toObject();
        loaded._sessions.push_back(
            {req(o, "user_id").toString(),
             QByteArray::fromBase64(req(o, "access_digest").toString().toLatin1()),
             QByteArray::fromBase64(req(o, "refresh_digest").toString().toLatin1()),
             req(o, "access_expires_at").toInteger(),
             o.value(QStringLiteral("device_id")).toString()});
    }
    // Library keys are user ids, each holding its entries in saved order.
    const QJsonObject libraries = req(json, "libraries").toObject();
    for (auto it = libraries.begin(); it != libraries.end(); ++it) {
        QVector<LibraryEntry> entries;
        for (const QJsonValue& v : it.value().toArray()) {
            const QJsonObject o = v.toObject();
            entries.push_back({req(o, "id").toString(), req(o, "assistant_id").toString(),
                               req(o, "created_at").toInteger()});
        }
        loaded._libraries.insert(it.key(), entries);
    }
    *this = std::move(loaded);
}

}  // namespace devservice
