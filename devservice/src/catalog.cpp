/*
 * Builds the in-memory catalog of demo assistants and turns its entries into the JSON answers for
 * the list, detail and download requests. The constructor first fills eight fixed tags, then adds
 * either the seeded entries or the requested number of generated ones, optionally one large
 * benchmark entry, and finally sorts them. Small entries hold their file in memory together with
 * its MD5. The large entry keeps only a size, because generatedBytes recomputes any byte range
 * from its offset; its MD5 is computed once by streaming those bytes.
 */
#include "catalog.h"

#include "demo_program.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QUrl>
#include <algorithm>

namespace devservice {

namespace {
const char* const kGames[] = {"原神",     "王者荣耀", "英雄联盟",       "和平精英",
                              "永劫无间", "穿越火线", "崩坏：星穹铁道", "逆水寒"};
const char* const kKinds[] = {"自动钓鱼", "日常任务", "连招助手",
                              "资源采集", "副本挂机", "战绩统计"};
const char* const kAuthors[] = {"星尘工作室", "青木", "北辰", "", "小鱼干", "夜航船"};
const char* const kTagNames[] = {"自动化",   "辅助瞄准", "挂机", "采集",
                                 "数据统计", "免费",     "热门", "新上架"};
// Every created and updated time in the catalog is an offset in seconds from this base.
constexpr qint64 kBaseTime = 1735689600;  // 2025-01-01T00:00:00Z

// Formats seconds since the epoch as an ISO 8601 UTC string for the list answer.
QString isoUtc(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODate);
}
}  // namespace

// Each byte is a function of its absolute position p alone, so chunks computed separately at any
// offset join into exactly the stream a single pass would give.
void generatedBytes(qint64 offset, char* out, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const quint64 p = static_cast<quint64>(offset) + i;
        // The arithmetic is unsigned, so the multiply wraps instead of overflowing, and the cast
        // keeps only the low 8 bits.
        out[i] = static_cast<char>((p * 2654435761u >> 13) ^ (p >> 9));
    }
}

Catalog::Catalog(int size, qint64 largeFileMb, QByteArray windowsProgram)
    : _windowsProgram(std::move(windowsProgram)) {
    // The tags are created before any entry, because every entry takes its tags as _tags[n % 8];
    // their ids run from t1 to t8.
    for (int i = 0; i < 8; ++i)
        _tags.push_back({QStringLiteral("t%1").arg(i + 1), QString::fromUtf8(kTagNames[i])});
    // A size of 0 takes the generated branch and adds no entries at all.
    if (size < 0)
        addSeeded();
    else
        addGenerated(size);
    if (largeFileMb > 0) addLarge(largeFileMb);
    // The sort is stable and descending, so entries with equal sortOrder keep their insertion
    // order.
    std::stable_sort(
        _assistants.begin(), _assistants.end(),
        [](const Assistant& a, const Assistant& b) { return a.sortOrder > b.sortOrder; });
}

QByteArray Catalog::demoProgram(const QString& id, const QString& name) const {
    // A harmless program: it appends one line to a log file in the temporary folder, so that
    // starting it can be observed.
    if (!_windowsProgram.isEmpty())
        return withDemoTrailer(_windowsProgram, QStringLiteral("tarnwick-demo-assistants.log"),
                               QStringLiteral("started ") + id + QLatin1Char(' ') + name);
    // Shell-script fallback: the id and name are embedded in the echo line, so every script, and
    // therefore its size and MD5, differs.
    return QByteArrayLiteral(
               "#!/bin/sh\n"
               "# Tarnwick demo assistant\n"
               "echo \"$(date '+%Y-%m-%d %H:%M:%S') started ") +
           id.toUtf8() + ' ' + name.toUtf8() +
           QByteArrayLiteral(" $*\" >> \"${TMPDIR:-/tmp}/tarnwick-demo-assistants.log\"\n");
}

// Seven games × six kinds give 42 entries with ids 1001 to 1042; the eighth game is used only by
// generated entries.
void Catalog::addSeeded() {
    int n = 0;
    for (int g = 0; g < 7; ++g) {
        for (int k = 0; k < 6; ++k, ++n) {
            Assistant a;
            a.id = QString::number(1001 + n);
            const QString game = QString::fromUtf8(kGames[g]);
            const QString kind = QString::fromUtf8(kKinds[k]);
            a.name = game + kind;
            a.description = QStringLiteral("%1的%2，开箱即用，支持一键启动。").arg(game, kind);
            a.longDescription = a.description + QStringLiteral("适配最新版本，持续更新。");
            a.category = kind;
            // Every fifth entry (n = 4, 9, …) has no game name, which the JSON answers send as
            // null.
            a.gameName = (n % 5 == 4) ? QString() : game;
            a.author = QString::fromUtf8(kAuthors[n % 6]);
            // For example, n = 10 gives "1.2.3".
            a.version = QStringLiteral("1.%1.%2").arg(n % 4).arg(n % 7);
            a.versionCode = 100 + n;
            // This evaluates as 1000 − (7n mod 97). For n = 14 it is 999 and for n = 20 it is 957;
            // the 42 values are distinct because 7 is coprime to 97 and n stays below 97.
            a.sortOrder = 1000 - n * 7 % 97;
            a.downloadCount = 50 + (n * 7919) % 20000;
            // Gives ratings from 3.0 to 4.9 in steps of 0.1; for n = 25 it gives 3.5.
            a.rating = 3.0 + (n % 20) / 10.0;
            a.ratingCount = 10 + n * 3;
            a.createdAt = kBaseTime + n * 86400;
            // The update comes 0 to 24 days after creation, in 3-day steps; when n % 9 == 0 the
            // two times are equal.
            a.updatedAt = a.createdAt + (n % 9) * 3600 * 24 * 3;
            a.emptyUpdatedAt = (n % 8 == 3);
            a.tags.push_back(_tags[n % 8]);
            // Every third entry gets a second tag three places on, which can never equal the
            // first: n = 0 gets t1 and t4.
            if (n % 3 == 0) a.tags.push_back(_tags[(n + 3) % 8]);
            a.features = {QStringLiteral("一键启动"), QStringLiteral("低占用")};

            // A mix of file answers, to exercise every way the client learns the extension.
            switch (n % 4) {
                // The extension appears only in the URL path, with a generic content type.
                case 0:
                    a.fileName = QStringLiteral("assistant-%1.exe").arg(a.id);
                    a.contentType = QStringLiteral("application/octet-stream");
                    break;
                // The URL path "download" has no extension; the file name is sent only in a quoted
                // Content-Disposition filename.
                case 1:
                    a.fileName = QStringLiteral("download");
                    a.contentType = QStringLiteral("application/octet-stream");
                    a.contentDisposition =
                        QStringLiteral("attachment; filename=\"assistant-%1.exe\"").arg(a.id);
                    break;
                // The file name is sent only as a percent-encoded UTF-8 filename*, built from the
                // non-ASCII entry name plus ".exe".
                case 2:
                    a.fileName = QStringLiteral("file-%1").arg(a.id);
                    a.contentType = QStringLiteral("application/octet-stream");
                    a.contentDisposition = QStringLiteral("attachment; filename*=UTF-8''") +
                                           QString::fromLatin1(QUrl::toPercentEncoding(
                                               a.name + QStringLiteral(".exe")));
                    break;
                // The extension is in the path, and the content type itself marks an executable.
                default:
                    a.fileName = QStringLiteral("assistant-%1.exe").arg(a.id);
                    a.contentType = QStringLiteral("application/x-msdownload");
                    break;
            }
            // Odd entries make downloadJson answer an absolute URL; even ones answer a path
            // relative to the service.
            a.absoluteUrl = (n % 2 == 1);
            a.content = demoProgram(a.id, a.name);
            // The digest is the lowercase hex MD5 of exactly the bytes that are served.
            a.md5 = QString::fromLatin1(
                QCryptographicHash::hash(a.content, QCryptographicHash::Md5).toHex());
            _assistants.push_back(a);
        }
    }
}

// Generated entries all use one file style with relative URLs and always carry a game name; their
// ids start at 100001, and they cycle through all eight games.
void Catalog::addGenerated(int count) {
    for (int n = 0; n < count; ++n) {
        Assistant a;
        a.id = QString::number(100001 + n);
        // The two-argument arg fills %1 and %2, then the next arg fills %3; n = 9 gives the second
        // game, the fourth kind and " 10".
        a.name = QStringLiteral("%1%2 %3")
                     .arg(QString::fromUtf8(kGames[n % 8]), QString::fromUtf8(kKinds[n % 6]))
                     .arg(n + 1);
        a.description = QStringLiteral("批量生成的演示辅助 #%1。").arg(n + 1);
        a.longDescription = a.description;
        a.category = QString::fromUtf8(kKinds[n % 6]);
        a.gameName = QString::fromUtf8(kGames[n % 8]);
        a.author = QString::fromUtf8(kAuthors[n % 6]);
        a.version = QStringLiteral("2.0.%1").arg(n % 10);
        a.versionCode = 200 + n % 10;
        // Descending from count down to 1, so after the sort the entries keep their creation
        // order.
        a.sortOrder = count - n;
        a.downloadCount = (n * 131) % 100000;
        a.rating = 3.5;
        a.ratingCount = n % 100;
        a.createdAt = kBaseTime + n * 60;
        a.updatedAt = a.createdAt + 3600;
        a.tags.push_back(_tags[n % 8]);
        a.fileName = QStringLiteral("assistant-%1.exe").arg(a.id);
        a.contentType = QStringLiteral("application/octet-stream");
        a.content = demoProgram(a.id, a.name);
        a.md5 = QString::fromLatin1(
            QCryptographicHash::hash(a.content, QCryptographicHash::Md5).toHex());
        _assistants.push_back(a);
    }
}

// The content stays empty and generatedSize is set, so fileSize reports the generated size and the
// bytes are produced on demand.
void Catalog::addLarge(qint64 megabytes) {
    Assistant a;
    a.id = QStringLiteral("bench-large");
    a.name = QStringLiteral("大文件基准辅助");
    a.description = QStringLiteral("用于测量下载吞吐量的大文件。");
    a.longDescription = a.description;
    a.category = QStringLiteral("基准");
    a.author = QStringLiteral("Tarnwick");
    a.version = QStringLiteral("1.0.0");
    // This ranks above every seeded entry (at most 1000) and above generated ones while the count
    // stays below 1 << 30, so it sorts first.
    a.sortOrder = 1 << 30;
    a.createdAt = kBaseTime;
    a.updatedAt = kBaseTime;
    a.fileName = QStringLiteral("bench-large.exe");
    a.contentType = QStringLiteral("application/octet-stream");
    // For example, 3 MiB gives 3145728 bytes.
    a.generatedSize = megabytes * 1024 * 1024;
    QCryptographicHash md5(QCryptographicHash::Md5);
    // One 1 MiB buffer is reused for every chunk, so memory stays flat whatever the file size.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 off = 0; off < a.generatedSize; off += chunk.size()) {
        // This limits the last chunk to the bytes that remain, so the digest covers exactly [0,
        // generatedSize).
        const qint64 n = std::min<qint64>(chunk.size(), a.generatedSize - off);
        generatedBytes(off, chunk.data(), static_cast<std::size_t>(n));
        md5.addData(QByteArrayView(chunk.constData(), n));
    }
    a.md5 = QString::fromLatin1(md5.result().toHex());
    _assistants.push_back(a);
}

// This is a linear scan that returns the first match or nullptr. The pointer refers into
// _assistants and stays valid only while that vector is unchanged.
Assistant* Catalog::findMutable(const QString& id) {
    for (Assistant& a : _assistants)
        if (a.id == id) return &a;
    return nullptr;
}

const Assistant* Catalog::find(const QString& id) const {
    for (const Assistant& a : _assistants)
        if (a.id == id) return &a;
    return nullptr;
}

// For example, "/files/assistants/1001/assistant-1001.exe". The file name is inserted without
// percent-encoding.
QString Catalog::downloadPath(const Assistant& a) const {
    return QStringLiteral("/files/assistants/%1/%2").arg(a.id, a.fileName);
}

// The answer holds a single version object with the id "<id>-v<versionCode>", such as "1001-v100".
// Its times are ISO strings, and updated_at is an empty string when emptyUpdatedAt is set.
QJsonObject Catalog::listItemJson(const Assistant& a) const {
    QJsonArray tags;
    for (const Tag& t : a.tags)
        tags.append(QJsonObject{{QStringLiteral("id"), t.id}, {QStringLiteral("name"), t.name}});
    const QJsonObject version{
        {QStringLiteral("id"),
         QString(a.id + QStringLiteral("-v") + QString::number(a.versionCode))},
        {QStringLiteral("assistant_id"), a.id},
        {QStringLiteral("version"), a.version},
        {QStringLiteral("version_code"), a.versionCode},
        {QStringLiteral("release_notes"), QStringLiteral("修复已知问题")},
        {QStringLiteral("file_size"), a.fileSize()},
        {QStringLiteral("file_md5"), a.md5},
        {QStringLiteral("min_support_os"), QStringLiteral("Windows 10")},
        {QStringLiteral("is_forced"), false},
        {QStringLiteral("status"), 1},
        {QStringLiteral("created_at"), isoUtc(a.updatedAt)},
    };
    return QJsonObject{
        {QStringLiteral("id"), a.id},
        {QStringLiteral("name"), a.name},
        {QStringLiteral("description"), a.description},
        {QStringLiteral("category"), a.category},
        {QStringLiteral("game_name"),
         a.gameName.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(a.gameName)},
        {QStringLiteral("icon_url"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("screenshots"), QJsonArray{}},
        {QStringLiteral("version"), a.version},
        {QStringLiteral("status"), 1},
        {QStringLiteral("download_count"), a.downloadCount},
        {QStringLiteral("rating"), a.rating},
        {QStringLiteral("created_at"), isoUtc(a.createdAt)},
        {QStringLiteral("updated_at"), a.emptyUpdatedAt ? QString() : isoUtc(a.updatedAt)},
        {QStringLiteral("author"), a.author},
        {QStringLiteral("tags"), tags},
        {QStringLiteral("versions"), QJsonArray{version}},
    };
}

// Unlike the list answer, this one sends the times as raw seconds and always gives an absolute
// download URL by prefixing baseUrl.
QJsonObject Catalog::detailJson(const Assistant& a, const QString& baseUrl) const {
    QJsonArray features;
    for (const QString& f : a.features) features.append(f);
    return QJsonObject{
        {QStringLiteral("id"), a.id},
        {QStringLiteral("name"), a.name},
        {QStringLiteral("description"), a.description},
        {QStringLiteral("long_description"), a.longDescription},
        {QStringLiteral("category"), a.category},
        {QStringLiteral("game_name"),
         a.gameName.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(a.gameName)},
        {QStringLiteral("icon"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("screenshots"), QJsonArray{}},
        {QStringLiteral("features"), features},
        {QStringLiteral("current_version"),
         QJsonObject{
             {QStringLiteral("id"),
              QString(a.id + QStringLiteral("-v") + QString::number(a.versionCode))},
             {QStringLiteral("version"), a.version},
             {QStringLiteral("size"), a.fileSize()},
             {QStringLiteral("download_url"), QString(baseUrl + downloadPath(a))},
             {QStringLiteral("change_log"), QStringLiteral("修复已知问题")},
             {QStringLiteral("released_at"), a.updatedAt},
         }},
        {QStringLiteral("download_count"), a.downloadCount},
        {QStringLiteral("rating"), a.rating},
        {QStringLiteral("rating_count"), a.ratingCount},
        {QStringLiteral("created_at"), a.createdAt},
        {QStringLiteral("updated_at"), a.updatedAt},
    };
}

// The URL is absolute only for entries with absoluteUrl set; otherwise it is just the path from
// downloadPath.
QJsonObject Catalog::downloadJson(const Assistant& a, const QString& baseUrl) const {
    return QJsonObject{
        {QStringLiteral("download_url"),
         QString((a.absoluteUrl ? baseUrl : QString()) + downloadPath(a))},
        {QStringLiteral("file_size"), a.fileSize()},
        {QStringLiteral("file_md5"), a.md5},
        {QStringLiteral("version"), a.version},
        {QStringLiteral("version_code"), a.versionCode},
        {QStringLiteral("min_support_os"), QStringLiteral("Windows 10")},
        {QStringLiteral("is_forced"), false},
        {QStringLiteral("assistant_id"), a.id},
        {QStringLiteral("assistant_name"), a.name},
    };
}

}  // namespace devservice
