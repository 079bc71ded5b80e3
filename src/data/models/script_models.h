/*
 * Records for the Scripts pages: the catalog, tags, versions, downloads and the personal library,
 * plus a helper that reads list entries one at a time. The two page types first pull their entries
 * out with takeReadableEntries, which skips and logs entries that fail and then empties the list
 * inside the object. The generic record reader then reads the paging numbers from that object,
 * still seeing a list but with nothing in it to reject, and the salvaged entries replace whatever
 * list it produced.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <QJsonArray>
#include <QJsonObject>
#include <initializer_list>

#include "app_logger.h"
#include "record.h"

namespace tarnwick {

namespace record {
// Reads the list under the first of `keys` that is present entry by entry: an entry that does
// not read is left out and logged with `what`, so that one bad entry does not hide the good
// ones. The list is then emptied in `json` for the page's own reader, which still requires it
// to be a list. Nothing changes when no key holds a list.
template <class Item>
QList<Item> takeReadableEntries(QJsonObject& json, std::initializer_list<const char*> keys,
                                const QString& what) {
    // Stays empty unless a key holds a list with at least one entry that reads.
    QList<Item> items;
    for (const char* name : keys) {
        const QString key = QString::fromLatin1(name);
        // An absent or null key moves on to the next name, so with items and assistants a null
        // items lets assistants be used.
        if (!json.contains(key) || json.value(key).isNull()) continue;
        // A present key that is not a list ends the search with nothing taken and json untouched,
        // leaving the page reader to report it.
        if (!json.value(key).isArray()) return items;
        const QJsonArray entries = json.value(key).toArray();
        // Counts from zero but logs positions from one, so the third entry is logged as 第 3 项.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            try {
                // A non-object entry goes to wrongKind inside the try, so it is skipped just like
                // an entry that fails to read.
                if (!entries[i].isObject()) wrongKind(key, "object", entries[i]);
                items.append(record::fromJson<Item>(entries[i].toObject()));
            } catch (const JsonFormatError& e) {
                AppLogger::error(what + QStringLiteral("中有一项无法解析，已跳过"),
                                 QStringLiteral("第 %1 项: ").arg(i + 1) + e.message());
            }
        }
        // An empty list keeps the key a list for the page's required items while giving the reader
        // no entries to fail on.
        json.insert(key, QJsonArray());
        return items;
    }
    // No key held anything: an empty result and json unchanged.
    return items;
}
}  // namespace record

// One assistant as every Scripts page sees it.
struct ScriptModel {
    QString id;
    QString name;
    QString description;
    QStringList tags;
    QStringList tagIds;
    QString creatorName;
    std::optional<QString> creatorAvatar;
    // A QDateTime, unlike the string and number timestamps the service records below carry.
    QDateTime updatedAt;
    bool isDownloaded = false;
    std::optional<QString> version;

    static QString typeName() { return QStringLiteral("ScriptModel"); }
    static constexpr auto fields() {
        using namespace record;
        // Every member is declared with local and no wire key, unlike the service records in this
        // file.
        return std::tuple{local("id", &ScriptModel::id),
                          local("name", &ScriptModel::name),
                          local("description", &ScriptModel::description),
                          local("tags", &ScriptModel::tags),
                          local("tagIds", &ScriptModel::tagIds),
                          local("creatorName", &ScriptModel::creatorName),
                          local("creatorAvatar", &ScriptModel::creatorAvatar),
                          local("updatedAt", &ScriptModel::updatedAt),
                          local("isDownloaded", &ScriptModel::isDownloaded),
                          local("version", &ScriptModel::version)};
    }
    TARNWICK_RECORD(ScriptModel)
};

struct TagModel {
    QString id;
    QString name;

    static QString typeName() { return QStringLiteral("TagModel"); }
    static constexpr auto fields() {
        using namespace record;
        // Both entries are required, so a tag object lacking its name does not read as a TagModel.
        return std::tuple{required("id", &TagModel::id), required("name", &TagModel::name)};
    }
    TARNWICK_RECORD(TagModel)
};

// The tag list's data; no "tags" reads as no tags.
struct TagListResponse {
    QList<TagModel> tags;

    static QString typeName() { return QStringLiteral("TagListResponse"); }
    static constexpr auto fields() {
        // Declared with field rather than required, which is why a missing tags key is accepted.
        return std::tuple{record::field("tags", &TagListResponse::tags)};
    }
    TARNWICK_RECORD(TagListResponse)
};

// One published version of an assistant; version, version_code and file_size are required, the
// notes, checksum and OS limit are not.
struct AssistantVersionInfo {
    QString id;
    QString assistantId;
    QString version;
    qint64 versionCode = 0;
    std::optional<QString> releaseNotes;
    qint64 fileSize = 0;
    std::optional<QString> fileMd5;
    std::optional<QString> minSupportOs;
    bool isForced = false;
    // Defaults to 1 rather than 0 when the status key is missing.
    qint64 status = 1;
    // Kept as the service's string, unlike the numeric createdAt of UserAssistantItem.
    QString createdAt;

    static QString typeName() { return QStringLiteral("AssistantVersionInfo"); }
    static constexpr auto fields() {
        using namespace record;
        using R = AssistantVersionInfo;
        return std::tuple{required("id", &R::id),
                          required("assistantId", &R::assistantId, "assistant_id"),
                          required("version", &R::version),
                          required("versionCode", &R::versionCode, "version_code"),
                          field("releaseNotes", &R::releaseNotes, "release_notes"),
                          required("fileSize", &R::fileSize, "file_size"),
                          field("fileMd5", &R::fileMd5, "file_md5"),
                          field("minSupportOs", &R::minSupportOs, "min_support_os"),
                          field("isForced", &R::isForced, "is_forced"),
                          field("status", &R::status),
                          required("createdAt", &R::createdAt, "created_at")};
    }
    TARNWICK_RECORD(AssistantVersionInfo)
};

// One catalog entry as listed by the service: the descriptive strings, version, status and
// created_at are required, the counts, rating, tags and versions may be missing.
struct AssistantItem {
    QString id;
    QString name;
    QString description;
    QString category;
    std::optional<QString> gameName;
    // Read from icon_url here, while the detail answer reads its icon from icon.
    std::optional<QString> icon;
    QStringList screenshots;
    QString version;
    qint64 status = 0;
    qint64 downloadCount = 0;
    // A double, so fractional ratings such as 4.5 are kept.
    double rating = 0.0;
    QString createdAt;
    QString updatedAt;
    QString author;
    QList<TagModel> tags;
    // Nested version records; an absent versions key leaves this list empty.
    QList<AssistantVersionInfo> versions;

    static QString typeName() { return QStringLiteral("AssistantItem"); }
    static constexpr auto fields() {
        using namespace record;
        using R = AssistantItem;
        return std::tuple{required("id", &R::id),
                          required("name", &R::name),
                          required("description", &R::description),
                          required("category", &R::category),
                          field("gameName", &R::gameName, "game_name"),
                          field("icon", &R::icon, "icon_url"),
                          field("screenshots", &R::screenshots),
                          required("version", &R::version),
                          required("status", &R::status),
                          field("downloadCount", &R::downloadCount, "download_count"),
                          field("rating", &R::rating),
                          required("createdAt", &R::createdAt, "created_at"),
                          field("updatedAt", &R::updatedAt, "updated_at"),
                          field("author", &R::author),
                          field("tags", &R::tags),
                          field("versions", &R::versions)};
    }
    TARNWICK_RECORD(AssistantItem)
};

// One page of the catalog: entries under "assistants", whole paging numbers.
struct AssistantListResponse {
    QList<AssistantItem> items;
    qint64 total = 0;
    qint64 page = 0;
    qint64 pageSize = 0;
    // One page unless the answer says otherwise, since total_pages is optional.
    qint64 totalPages = 1;

    // json is taken by value, so emptying its list does not touch the caller's object.
    static AssistantListResponse fromJson(QJsonObject json) {
        QList<AssistantItem> items = record::takeReadableEntries<AssistantItem>(
            json, {"assistants"}, QStringLiteral("辅助列表"));
        // Sees an empty assistants list, so only the paging numbers can fail here; a non-list
        // assistants still fails as required.
        AssistantListResponse page = record::fromJson<AssistantListResponse>(json);
        // The salvaged entries replace the empty list the reader produced.
        page.items = std::move(items);
        return page;
    }

    static QString typeName() { return QStringLiteral("AssistantListResponse"); }
    static constexpr auto fields() {
        using namespace record;
        using R = AssistantListResponse;
        // whole entries accept only numbers without a fraction, for example 20 but not 20.5;
        // totalPages alone may be missing.
        return std::tuple{required("items", &R::items, "assistants"), whole("total", &R::total),
                          whole("page", &R::page), whole("pageSize", &R::pageSize, "page_size"),
                          whole("totalPages", &R::totalPages, "total_pages", Presence::Optional)};
    }
    TARNWICK_RECORD(AssistantListResponse)
};

// A release as the detail answer nests it: size and released_at are whole numbers, and only
// change_log may be missing.
struct AssistantVersion {
    QString id;
    QString version;
    qint64 size = 0;
    QString downloadUrl;
    std::optional<QString> changeLog;
    qint64 releasedAt = 0;

    static QString typeName() { return QStringLiteral("AssistantVersion"); }
    static constexpr auto fields() {
        using namespace record;
        using R = AssistantVersion;
        return std::tuple{required("id", &R::id),
                          required("version", &R::version),
                          required("size", &R::size),
                          required("downloadUrl", &R::downloadUrl, "download_url"),
                          field("changeLog", &R::changeLog, "change_log"),
                          required("releasedAt", &R::releasedAt, "released_at")};
    }
    TARNWICK_RECORD(AssistantVersion)
};

// Detail of one assistant: icon comes from icon rather than icon_url, and the timestamps are
// numbers rather than strings.
struct AssistantDetailResponse {
    QString id;
    QString name;
    QString description;
    std::optional<QString> longDescription;
    QString category;
    std::optional<QString> gameName;
    std::optional<QString> icon;
    QStringList screenshots;
    QStringList features;
    // Required, so a detail answer whose current_version does not read as an AssistantVersion does
    // not read at all.
    AssistantVersion currentVersion;
    qint64 downloadCount = 0;
    double rating = 0.0;
    qint64 ratingCount = 0;
    // Numeric here, while AssistantItem keeps created_at as a string.
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    static QString typeName() { return QStringLiteral("AssistantDetailResponse"); }
    static constexpr auto fields() {
        using namespace record;
        using R = AssistantDetailResponse;
        return std::tuple{required("id", &R::id),
                          required("name", &R::name),
                          required("description", &R::description),
                          field("longDescription", &R::longDescription, "long_description"),
                          required("category", &R::category),
                          field("gameName", &R::gameName, "game_name"),
                          field("icon", &R::icon),
                          field("screenshots", &R::screenshots),
                          field("features", &R::features),
                          required("currentVersion", &R::currentVersion, "current_version"),
                          required("downloadCount", &R::downloadCount, "download_count"),
                          required("rating", &R::rating),
                          required("ratingCount", &R::ratingCount, "rating_count"),
                          required("createdAt", &R::createdAt, "created_at"),
                          required("updatedAt", &R::updatedAt, "updated_at")};
    }
    TARNWICK_RECORD(AssistantDetailResponse)
};

// Download answer for one assistant: only download_url and file_size are required; every other
// entry stays an empty optional when missing.
struct AssistantDownloadResponse {
    QString downloadUrl;
    qint64 fileSize = 0;
    std::optional<QString> fileMd5;
    std::optional<QString> version;
    std::optional<qint64> versionCode;
    std::optional<QString> minSupportOs;
    // An optional bool, so a missing is_forced stays distinct from false.
    std::optional<bool> isForced;
    std::optional<QString> assistantId;
    std::optional<QString> assistantName;

    static QString typeName() { return QStringLiteral("AssistantDownloadResponse"); }
    static constexpr auto fields() {
        using namespace record;
        using R = AssistantDownloadResponse;
        return std::tuple{required("downloadUrl", &R::downloadUrl, "download_url"),
                          required("fileSize", &R::fileSize, "file_size"),
                          field("fileMd5", &R::fileMd5, "file_md5"),
                          field("version", &R::version),
                          field("versionCode", &R::versionCode, "version_code"),
                          field("minSupportOs", &R::minSupportOs, "min_support_os"),
                          field("isForced", &R::isForced, "is_forced"),
                          field("assistantId", &R::assistantId, "assistant_id"),
                          field("assistantName", &R::assistantName, "assistant_name")};
    }
    TARNWICK_RECORD(AssistantDownloadResponse)
};

// The assistant inside a library entry; only icon may be missing.
struct MyAssistantInfo {
    QString id;
    QString name;
    std::optional<QString> icon;
    QString version;

    static QString typeName() { return QStringLiteral("MyAssistantInfo"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{
            required("id", &MyAssistantInfo::id), required("name", &MyAssistantInfo::name),
            field("icon", &MyAssistantInfo::icon), required("version", &MyAssistantInfo::version)};
    }
    TARNWICK_RECORD(MyAssistantInfo)
};

struct UserAssistantItem {
    QString id;
    MyAssistantInfo assistant;
    // A number, read from created_at, unlike the string dates in the catalog records.
    qint64 createdAt = 0;

    static QString typeName() { return QStringLiteral("UserAssistantItem"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{required("id", &UserAssistantItem::id),
                          required("assistant", &UserAssistantItem::assistant),
                          required("createdAt", &UserAssistantItem::createdAt, "created_at")};
    }
    TARNWICK_RECORD(UserAssistantItem)
};

// One page of the personal library: entries under "items", or "assistants" without it; the page
// count falls back to "total".
struct UserAssistantListResponse {
    QList<UserAssistantItem> items;
    qint64 total = 0;
    qint64 page = 0;
    qint64 pageSize = 0;
    // Defaults to 0 here, while the catalog page defaults to 1.
    qint64 totalPages = 0;

    // Searches items first and assistants second; a null items falls through to assistants.
    static UserAssistantListResponse fromJson(QJsonObject json) {
        QList<UserAssistantItem> items = record::takeReadableEntries<UserAssistantItem>(
            json, {"items", "assistants"}, QStringLiteral("我的辅助"));
        // Paging numbers must still be whole; a missing total_pages is answered from total.
        UserAssistantListResponse page = record::fromJson<UserAssistantListResponse>(json);
        page.items = std::move(items);
        return page;
    }

    static QString typeName() { return QStringLiteral("UserAssistantListResponse"); }
    static constexpr auto fields() {
        using namespace record;
        using R = UserAssistantListResponse;
        // The item keys follow the same order as the search in fromJson, and totalPages reads
        // total_pages or else total.
        return std::tuple{required("items", &R::items, "items|assistants"),
                          whole("total", &R::total), whole("page", &R::page),
                          whole("pageSize", &R::pageSize, "page_size"),
                          whole("totalPages", &R::totalPages, "total_pages|total")};
    }
    TARNWICK_RECORD(UserAssistantListResponse)
};

}  // namespace tarnwick
