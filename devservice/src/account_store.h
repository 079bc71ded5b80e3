#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QVector>
#include <optional>

namespace devservice {

struct Account {
    QString id;
    QString username;
    QByteArray salt;
    QByteArray passwordHash;  // PBKDF2 of the client's MD5 digest; the digest is never kept
    QString email;
    QString phone;
    bool emailVerified = false;
    bool phoneVerified = false;
    qint64 createdAt = 0;
};

struct LibraryEntry {
    QString id;  // id of the entry
    QString assistantId;
    qint64 createdAt = 0;
};

// Access and refresh tokens of one sign-in. Only digests of the tokens are kept.
struct Session {
    QString userId;
    QByteArray accessDigest;
    QByteArray refreshDigest;
    qint64 accessExpiresAt = 0;
    QString deviceId;
};

enum class TokenCheck { Valid, Missing, Expired, Invalid };

// Accounts, sessions and libraries: everything the --state-file keeps. Not thread-safe: the
// service serialises access.
class AccountStore {
public:
    static QByteArray hashPassword(const QByteArray& digest, const QByteArray& salt);
    static QByteArray tokenDigest(const QString& token);

    Account* findByName(const QString& username);
    Account* findById(const QString& id);
    Account* findByPhone(const QString& phone);
    Account* findByEmail(const QString& email);
    Account& create(const QString& username, const QString& passwordDigest, qint64 now);
    static bool checkPassword(const Account& account, const QString& passwordDigest);
    static void setPassword(Account& account, const QString& passwordDigest);

    // A new session; the returned pair is (access token, refresh token).
    std::pair<QString, QString> openSession(const QString& userId, const QString& deviceId,
                                            qint64 expiresAt);
    TokenCheck checkAccess(const QString& token, qint64 now, QString* userId) const;
    // Rotates the refresh token: answers the new pair, or nothing for an unknown token.
    std::optional<std::pair<QString, QString>> refresh(const QString& refreshToken,
                                                       qint64 expiresAt);
    void closeSessionOf(const QString& accessToken);

    QVector<LibraryEntry>& library(const QString& userId) { return _libraries[userId]; }
    // Adds the assistant unless it is there already; true when added.
    bool addToLibrary(const QString& userId, const QString& assistantId, qint64 now);

    QJsonObject toJson() const;
    // Throws std::runtime_error for a document of the wrong shape.
    void loadJson(const QJsonObject& json);

private:
    static QString randomToken();

    QVector<Account> _accounts;
    QVector<Session> _sessions;
    QHash<QString, QVector<LibraryEntry>> _libraries;
    qint64 _nextUserId = 10001;
    qint64 _nextEntryId = 1;
};

}  // namespace devservice
