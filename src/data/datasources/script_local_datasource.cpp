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
    const QString key = QString::fromLatin1(kCurrentUserKey);
    if (username && !username->isEmpty())
        _preferences->setString(key, *username);
    else
        _preferences->remove(key);
    co_return;
}

QString ScriptLocalDatasource::_userPrefix() const {
    const QString user =
        _preferences->getString(QString::fromLatin1(kCurrentUserKey)).value_or(QString());
    return user.isEmpty() ? QString() : crypto_utils::md5Hash(user) + QLatin1Char('_');
}

QStringList ScriptLocalDatasource::getDownloadedScriptIds() const {
    return _preferences->getStringList(key(_downloadedScriptsKey)).value_or(QStringList());
}

QCoro::Task<> ScriptLocalDatasource::addDownloadedScript(QString id) {
    QStringList ids = getDownloadedScriptIds();
    if (ids.contains(id)) co_return;
    ids.append(id);
    _preferences->setStringList(key(_downloadedScriptsKey), ids);
}

QCoro::Task<> ScriptLocalDatasource::removeDownloadedScript(QString id) {
    QStringList ids = getDownloadedScriptIds();
    ids.removeOne(id);
    _preferences->setStringList(key(_downloadedScriptsKey), ids);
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

IdPathMap ScriptLocalDatasource::readMap(const char* name) const {
    return parseIdPathList(_preferences->getStringList(key(name)).value_or(QStringList()));
}

void ScriptLocalDatasource::writeMap(const char* name, const IdPathMap& map) {
    QStringList texts;
    for (const auto& [id, path] : map) texts << id + QLatin1Char('=') + path;
    _preferences->setStringList(key(name), texts);
}

IdPathMap ScriptLocalDatasource::getScriptPathsMap() const {
    return readMap(_scriptPathsKey);
}

std::optional<QString> ScriptLocalDatasource::getScriptPath(const QString& id) const {
    for (const auto& [entryId, path] : getScriptPathsMap())
        if (entryId == id) return path;
    return std::nullopt;
}

void ScriptLocalDatasource::setIn(const char* name, const QString& id, const QString& path) {
    IdPathMap map = readMap(name);
    setEntry(map, id, path);
    writeMap(name, map);
}

void ScriptLocalDatasource::removeFrom(const char* name, const QString& id) {
    IdPathMap map = readMap(name);
    removeEntry(map, id);
    writeMap(name, map);
}

QCoro::Task<> ScriptLocalDatasource::saveScriptPath(QString id, QString path) {
    setIn(_scriptPathsKey, id, path);
    co_return;
}

QCoro::Task<> ScriptLocalDatasource::removeScriptPath(QString id) {
    removeFrom(_scriptPathsKey, id);
    co_return;
}

IdPathMap ScriptLocalDatasource::getPendingDeleteRecords() const {
    return readMap(_pendingDeleteKey);
}

QCoro::Task<> ScriptLocalDatasource::addPendingDeleteRecord(QString id, QString path) {
    setIn(_pendingDeleteKey, id, path);
    co_return;
}

QCoro::Task<> ScriptLocalDatasource::removePendingDeleteRecord(QString id) {
    removeFrom(_pendingDeleteKey, id);
    co_return;
}

QCoro::Task<> ScriptLocalDatasource::removePendingDeleteRecords(QStringList ids) {
    IdPathMap map = readMap(_pendingDeleteKey);
    const qsizetype before = map.size();
    const QSet<QString> gone(ids.cbegin(), ids.cend());
    map.removeIf([&](const QPair<QString, QString>& e) { return gone.contains(e.first); });
    if (map.size() != before) writeMap(_pendingDeleteKey, map);
    co_return;
}

std::optional<QString> ScriptLocalDatasource::currentUser() const {
    const QString user =
        _preferences->getString(QString::fromLatin1(kCurrentUserKey)).value_or(QString());
    return user.isEmpty() ? std::nullopt : std::optional<QString>(user);
}

}  // namespace tarnwick
