/*
 * Keeps each signed-in user's assistant records in the preferences: downloaded ids, "id=path" maps
 * (paths, verified files, previous verified files, pending deletions) and a per-assistant event
 * history. Every per-user key is read and written under _userPrefix, so setCurrentUser decides
 * whose lists all later calls see. Each change reads the whole stored list, edits it in memory and
 * writes it back. VerifiedFile and ScriptEvent records are "|"-joined texts. migrate rewrites
 * verified records of the three-field layout into the seven-field one.
 */
#include "datasources/script_local_datasource.h"

#include <QSet>

#include "crypto_utils.h"
#include "platform/preferences.h"

namespace tarnwick {

namespace {
// An existing id keeps its position and only its path changes; a new id goes at the end, so the
// map stays unique by id.
void setEntry(IdPathMap& map, const QString& id, const QString& path) {
    for (auto& entry : map)
        if (entry.first == id) {
            entry.second = path;
            return;
        }
    map.append({id, path});
}

// Every entry with this id goes, duplicates included.
void removeEntry(IdPathMap& map, const QString& id) {
    map.removeIf([&](const QPair<QString, QString>& e) { return e.first == id; });
}
}  // namespace

// An empty name counts as no user: the key is removed, the prefix becomes empty and the lists are
// read under the bare key names.
QCoro::Task<> ScriptLocalDatasource::setCurrentUser(std::optional<QString> username) {
    if (username && !username->isEmpty())
        PreferenceKeys::currentUsername.write(*_preferences, *username);
    else
        PreferenceKeys::currentUsername.remove(*_preferences);
    co_return;
}

QString ScriptLocalDatasource::_userPrefix() const {
    const QString user = PreferenceKeys::currentUsername.read(*_preferences);
    // The user name is hashed before it becomes part of each per-user key; each user gets a
    // separate set of lists.
    return user.isEmpty() ? QString() : crypto_utils::md5Hash(user) + QLatin1Char('_');
}

QStringList ScriptLocalDatasource::getDownloadedScriptIds() const {
    return PreferenceKeys::downloadedScripts.read(*_preferences, _userPrefix());
}

QCoro::Task<> ScriptLocalDatasource::addDownloadedScript(QString id) {
    QStringList ids = getDownloadedScriptIds();
    // Adding an id already present writes nothing.
    if (ids.contains(id)) co_return;
    ids.append(id);
    PreferenceKeys::downloadedScripts.write(*_preferences, ids, _userPrefix());
}

QCoro::Task<> ScriptLocalDatasource::removeDownloadedScript(QString id) {
    QStringList ids = getDownloadedScriptIds();
    // Only the first occurrence is removed, and the list is written back even when the id was
    // absent.
    ids.removeOne(id);
    PreferenceKeys::downloadedScripts.write(*_preferences, ids, _userPrefix());
    co_return;
}

IdPathMap ScriptLocalDatasource::parseIdPathList(const QStringList& texts) {
    IdPathMap map;
    for (const QString& text : texts) {
        // The split is at the first "=", so a path holding "=" stays whole: "a=C:/x=y" gives id
        // "a" and path "C:/x=y".
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        // A repeated id keeps the place where it first appeared and takes the later path.
        setEntry(map, text.left(eq), text.mid(eq + 1));
    }
    return map;
}

IdPathMap ScriptLocalDatasource::readMap(const List& list) const {
    return parseIdPathList(list.read(*_preferences, _userPrefix()));
}

void ScriptLocalDatasource::writeMap(const List& list, const IdPathMap& map) {
    QStringList texts;
    // Entries are written in map order, so the order survives a write and a read.
    for (const auto& [id, path] : map) texts << id + QLatin1Char('=') + path;
    list.write(*_preferences, texts, _userPrefix());
}

IdPathMap ScriptLocalDatasource::getScriptPathsMap() const {
    return readMap(PreferenceKeys::scriptPaths);
}

std::optional<QString> ScriptLocalDatasource::getScriptPath(const QString& id) const {
    // Each call reads the stored list again; nothing is cached.
    for (const auto& [entryId, path] : getScriptPathsMap())
        if (entryId == id) return path;
    return std::nullopt;
}

void ScriptLocalDatasource::setIn(const List& list, const QString& id, const QString& path) {
    // The list is read again here rather than taken from a copy held by the caller, so entries of
    // other ids written since are kept.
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
    // The version goes last so that fromText can join back any "|" it holds.
    return QStringList{md5,
                       QString::number(size),
                       QString::number(modifiedMs),
                       QString::number(verifiedAtMs),
                       sha256,
                       host,
                       version}
        .join(QLatin1Char('|'));
}

namespace {
// Besides digits, only lower-case a to f pass; fromText lowers the text before it calls this.
bool isHex(const QString& text, qsizetype length) {
    if (text.size() != length) return false;
    for (const QChar c : text)
        if (!c.isDigit() && (c < QLatin1Char('a') || c > QLatin1Char('f'))) return false;
    return true;
}
}  // namespace

std::optional<VerifiedFile> VerifiedFile::fromText(const QString& text) {
    QStringList parts = text.split(QLatin1Char('|'));
    // Schema 1 had the first three fields only.
    if (parts.size() != 3 && parts.size() < 7) return std::nullopt;
    bool sizeOk = false;
    bool timeOk = false;
    VerifiedFile file;
    // Lowered before the hex check, so a record stored in upper case still reads.
    file.md5 = parts[0].toLower();
    file.size = parts[1].toLongLong(&sizeOk);
    file.modifiedMs = parts[2].toLongLong(&timeOk);
    // A negative size is rejected; the modification time may be any integer.
    if (!isHex(file.md5, 32) || !sizeOk || !timeOk || file.size < 0) return std::nullopt;
    // A first-schema record keeps 0 and empty strings for the later fields.
    if (parts.size() == 3) return file;
    bool verifiedOk = false;
    file.verifiedAtMs = parts[3].toLongLong(&verifiedOk);
    file.sha256 = parts[4].toLower();
    file.host = parts[5];
    // With eight parts ending "1.0|beta", the version is "1.0|beta".
    file.version = parts.mid(6).join(QLatin1Char('|'));
    // An empty sha256 stands for unknown; otherwise it must be 64 hex digits.
    if (!verifiedOk || (!file.sha256.isEmpty() && !isHex(file.sha256, 64))) return std::nullopt;
    return file;
}

namespace {
struct KindName {
    ScriptEvent::Kind kind;
    const char* name;
    const char16_t* text;
};
// The stored name is what toText writes and fromText looks up. Renaming one leaves older entries
// of that kind unreadable, since unknown names are rejected.
constexpr KindName kKinds[] = {
    {ScriptEvent::Kind::Downloaded, "downloaded", u"下载完成"},
    {ScriptEvent::Kind::Resumed, "resumed", u"续传下载"},
    {ScriptEvent::Kind::Verified, "verified", u"校验通过"},
    {ScriptEvent::Kind::Started, "started", u"已启动"},
    {ScriptEvent::Kind::StartRefused, "start_refused", u"启动被拒绝"},
    {ScriptEvent::Kind::FileGone, "file_gone", u"文件被移除或修改，可能被安全软件隔离"},
    {ScriptEvent::Kind::FileDeleted, "file_deleted", u"已删除辅助文件"},
    {ScriptEvent::Kind::DownloadFailed, "download_failed", u"下载失败"},
    {ScriptEvent::Kind::SourceChanged, "source_changed", u"下载来源已变化"},
    {ScriptEvent::Kind::DigestChanged, "digest_changed", u"文件校验值已变化"},
};
}  // namespace

QString ScriptEvent::kindName(Kind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return QString::fromLatin1(k.name);
    // A kind missing from the table gives an empty name.
    return {};
}

QString ScriptEvent::kindText(Kind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return QString::fromUtf16(k.text);
    return {};
}

QString ScriptEvent::toText() const {
    // The detail is last and not escaped; fromText takes everything after the second "|", so a
    // detail may hold "|".
    return QString::number(atMs) + QLatin1Char('|') + kindName(kind) + QLatin1Char('|') + detail;
}

std::optional<ScriptEvent> ScriptEvent::fromText(const QString& text) {
    const qsizetype first = text.indexOf(QLatin1Char('|'));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char('|'), first + 1);
    if (second < 0) return std::nullopt;
    bool timeOk = false;
    ScriptEvent event;
    // The time before the first "|" must be an integer, or the whole entry is rejected.
    event.atMs = text.left(first).toLongLong(&timeOk);
    if (!timeOk) return std::nullopt;
    const QString name = text.mid(first + 1, second - first - 1);
    bool known = false;
    // The names in the table are distinct, so at most one matches.
    for (const KindName& k : kKinds)
        if (name == QLatin1String(k.name)) {
            event.kind = k.kind;
            known = true;
        }
    if (!known) return std::nullopt;
    event.detail = text.mid(second + 1);
    return event;
}

QList<ScriptEvent> ScriptLocalDatasource::getHistory(const QString& id) const {
    QList<ScriptEvent> events;
    // Not a map: one assistant has many entries.
    for (const QString& text : PreferenceKeys::scriptHistory.read(*_preferences, _userPrefix())) {
        // Entries are "id=atMs|kind|detail". The id is compared exactly up to the first "=", so
        // the id "a" does not collect the entries of "ab".
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq < 0 || QStringView(text).left(eq) != id) continue;
        // Entries that do not parse are skipped here but stay stored.
        if (const auto event = ScriptEvent::fromText(text.mid(eq + 1))) events.append(*event);
    }
    return events;
}

QCoro::Task<> ScriptLocalDatasource::addHistory(QString id, ScriptEvent event) {
    const QString prefix = id + QLatin1Char('=');
    QStringList texts = PreferenceKeys::scriptHistory.read(*_preferences, _userPrefix());
    // The new entry goes at the end, so the assistant's entries stay oldest first.
    texts.append(prefix + event.toText());
    qsizetype count = 0;
    for (const QString& text : texts)
        if (text.startsWith(prefix)) ++count;
    // The oldest of this assistant go; the others' entries stay where they are.
    for (qsizetype i = 0; count > kHistoryLength && i < texts.size();) {
        if (texts[i].startsWith(prefix)) {
            texts.removeAt(i);
            --count;
        } else {
            ++i;
        }
    }
    PreferenceKeys::scriptHistory.write(*_preferences, texts, _userPrefix());
    co_return;
}

QCoro::Task<> ScriptLocalDatasource::removeHistory(QString id) {
    const QString prefix = id + QLatin1Char('=');
    QStringList texts = PreferenceKeys::scriptHistory.read(*_preferences, _userPrefix());
    // The list is written only when something was removed.
    if (texts.removeIf([&](const QString& text) { return text.startsWith(prefix); }) > 0)
        PreferenceKeys::scriptHistory.write(*_preferences, texts, _userPrefix());
    co_return;
}

QCoro::Task<> ScriptLocalDatasource::migrate() {
    const QString prefix = _userPrefix();
    // The schema is stored per user, so each user's lists migrate separately, the first time that
    // user is current.
    if (PreferenceKeys::scriptStoreSchema.read(*_preferences, prefix) >= kSchema) co_return;
    // Schema 1 → 2: each verified record written in the new layout; a record that cannot be
    // read stays as it is (it reads as none, as it did).
    IdPathMap verified = readMap(PreferenceKeys::verifiedScripts);
    for (auto& [id, text] : verified)
        if (const auto file = VerifiedFile::fromText(text)) text = file->toText();
    if (!verified.isEmpty()) writeMap(PreferenceKeys::verifiedScripts, verified);
    // The schema is recorded even when there was nothing to rewrite, so the work runs at most once
    // per user.
    PreferenceKeys::scriptStoreSchema.write(*_preferences, double(kSchema), prefix);
}

std::optional<VerifiedFile> ScriptLocalDatasource::verifiedFileIn(const List& list,
                                                                  const QString& id) const {
    for (const auto& [entryId, text] : readMap(list))
        if (entryId == id) return VerifiedFile::fromText(text);
    return std::nullopt;
}

std::optional<VerifiedFile> ScriptLocalDatasource::getVerifiedFile(const QString& id) const {
    return verifiedFileIn(PreferenceKeys::verifiedScripts, id);
}

QCoro::Task<> ScriptLocalDatasource::saveVerifiedFile(QString id, VerifiedFile file) {
    setIn(PreferenceKeys::verifiedScripts, id, file.toText());
    co_return;
}

QCoro::Task<> ScriptLocalDatasource::removeVerifiedFile(QString id) {
    removeFrom(PreferenceKeys::verifiedScripts, id);
    co_return;
}

std::optional<VerifiedFile> ScriptLocalDatasource::getPreviousVerifiedFile(
    const QString& id) const {
    return verifiedFileIn(PreferenceKeys::previousVerifiedScripts, id);
}

QCoro::Task<> ScriptLocalDatasource::savePreviousVerifiedFile(QString id, VerifiedFile file) {
    setIn(PreferenceKeys::previousVerifiedScripts, id, file.toText());
    co_return;
}

QCoro::Task<> ScriptLocalDatasource::removePreviousVerifiedFile(QString id) {
    removeFrom(PreferenceKeys::previousVerifiedScripts, id);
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
    // A set makes each entry's lookup one hash probe instead of a scan of the ids.
    const QSet<QString> gone(ids.cbegin(), ids.cend());
    map.removeIf([&](const QPair<QString, QString>& e) { return gone.contains(e.first); });
    if (map.size() != before) writeMap(PreferenceKeys::pendingDelete, map);
    co_return;
}

std::optional<QString> ScriptLocalDatasource::currentUser() const {
    const QString user = PreferenceKeys::currentUsername.read(*_preferences);
    // An empty stored name is reported as no user, as setCurrentUser treats it.
    return user.isEmpty() ? std::nullopt : std::optional<QString>(user);
}

}  // namespace tarnwick
