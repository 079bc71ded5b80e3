#include "datasources/script_local_datasource.h"

#include <QSet>

#include "crypto_utils.h"
#include "platform/preferences.h"

namespace tarnwick {

namespace {
void setEntry(IdPathMap& map, const QString& id, const QString& path) {
    for (auto& entry : map)
        if (entry.first == id) {
            entry.second = path;
            return;
        }
    map.append({id, path});
}

void removeEntry(IdPathMap& map, const QString& id) {
    map.removeIf([&](const QPair<QString, QString>& e) { return e.first == id; });
}
}  // namespace

QCoro::Task<> ScriptLocalDatasource::setCurrentUser(std::optional<QString> username) {
    if (username && !username->isEmpty())
        PreferenceKeys::currentUsername.write(*_preferences, *username);
    else
        PreferenceKeys::currentUsername.remove(*_preferences);
    co_return;
}

QString ScriptLocalDatasource::_userPrefix() const {
    const QString user = PreferenceKeys::currentUsername.read(*_preferences);
    return user.isEmpty() ? QString() : crypto_utils::md5Hash(user) + QLatin1Char('_');
}

QStringList ScriptLocalDatasource::getDownloadedScriptIds() const {
    return PreferenceKeys::downloadedScripts.read(*_preferences, _userPrefix());
}

QCoro::Task<> ScriptLocalDatasource::addDownloadedScript(QString id) {
    QStringList ids = getDownloadedScriptIds();
    if (ids.contains(id)) co_return;
    ids.append(id);
    PreferenceKeys::downloadedScripts.write(*_preferences, ids, _userPrefix());
}

QCoro::Task<> ScriptLocalDatasource::removeDownloadedScript(QString id) {
    QStringList ids = getDownloadedScriptIds();
    ids.removeOne(id);
    PreferenceKeys::downloadedScripts.write(*_preferences, ids, _userPrefix());
    co_return;
}

IdPathMap ScriptLocalDatasource::parseIdPathList(const QStringList& texts) {
    IdPathMap map;
    for (const QString& text : texts) {
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        setEntry(map, text.left(eq), text.mid(eq + 1));
    }
    return map;
}

IdPathMap ScriptLocalDatasource::readMap(const List& list) const {
    return parseIdPathList(list.read(*_preferences, _userPrefix()));
}

void ScriptLocalDatasource::writeMap(const List& list, const IdPathMap& map) {
    QStringList texts;
    for (const auto& [id, path] : map) texts << id + QLatin1Char('=') + path;
    list.write(*_preferences, texts, _userPrefix());
}

IdPathMap ScriptLocalDatasource::getScriptPathsMap() const {
    return readMap(PreferenceKeys::scriptPaths);
}

std::optional<QString> ScriptLocalDatasource::getScriptPath(const QString& id) const {
    for (const auto& [entryId, path] : getScriptPathsMap())
        if (entryId == id) return path;
    return std::nullopt;
}

void ScriptLocalDatasource::setIn(const List& list, const QString& id, const QString& path) {
    IdPathMap map = readMap(list);
    setEntry(map, id, path);
    writeMap(list, map);
}

void ScriptLocalDatasource::removeFrom(const List& list, const QString& id) {
    IdPathMap map = readMap(list);
    removeEntry(map, id);
    writeMap(list, map);
}

QCoro::Task<> ScriptLocalDatasource::saveScriptPath(QString id, QString path) {
    setIn(PreferenceKeys::scriptPaths, id, path);
    co_return;
}

QCoro::Task<> ScriptLocalDatasource::removeScriptPath(QString id) {
    removeFrom(PreferenceKeys::scriptPaths, id);
    co_return;
}

QString VerifiedFile::toText() const {
    return md5 + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') +
           QString::number(modifiedMs);
}

std::optional<VerifiedFile> VerifiedFile::fromText(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() != 3 || parts[0].size() != 32) return std::nullopt;
    bool sizeOk = false;
    bool timeOk = false;
    VerifiedFile file{parts[0].toLower(), parts[1].toLongLong(&sizeOk),
                      parts[2].toLongLong(&timeOk)};
    for (const QChar c : file.md5)
        if (!c.isDigit() && (c < QLatin1Char('a') || c > QLatin1Char('f'))) return std::nullopt;
    if (!sizeOk || !timeOk || file.size < 0) return std::nullopt;
    return file;
}

std::optional<VerifiedFile> ScriptLocalDatasource::getVerifiedFile(const QString& id) const {
    for (const auto& [entryId, text] : readMap(PreferenceKeys::verifiedScripts))
        if (entryId == id) return VerifiedFile::fromText(text);
    return std::nullopt;
}

QCoro::Task<> ScriptLocalDatasource::saveVerifiedFile(QString id, VerifiedFile file) {
    setIn(PreferenceKeys::verifiedScripts, id, file.toText());
    co_return;
}

QCoro::Task<> ScriptLocalDatasource::removeVerifiedFile(QString id) {
    removeFrom(PreferenceKeys::verifiedScripts, id);
    co_return;
}

IdPathMap ScriptLocalDatasource::getPendingDeleteRecords() const {
    return readMap(PreferenceKeys::pendingDelete);
}

QCoro::Task<> ScriptLocalDatasource::addPendingDeleteRecord(QString id, QString path) {
    setIn(PreferenceKeys::pendingDelete, id, path);
    co_return;
}

QCoro::Task<> ScriptLocalDatasource::removePendingDeleteRecord(QString id) {
    removeFrom(PreferenceKeys::pendingDelete, id);
    co_return;
}

QCoro::Task<> ScriptLocalDatasource::removePendingDeleteRecords(QStringList ids) {
    IdPathMap map = readMap(PreferenceKeys::pendingDelete);
    const qsizetype before = map.size();
    const QSet<QString> gone(ids.cbegin(), ids.cend());
    map.removeIf([&](const QPair<QString, QString>& e) { return gone.contains(e.first); });
    if (map.size() != before) writeMap(PreferenceKeys::pendingDelete, map);
    co_return;
}

std::optional<QString> ScriptLocalDatasource::currentUser() const {
    const QString user = PreferenceKeys::currentUsername.read(*_preferences);
    return user.isEmpty() ? std::nullopt : std::optional<QString>(user);
}

}  // namespace tarnwick
