#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>

namespace devservice {

struct Tag {
    QString id;
    QString name;
};

// One assistant of the demo catalog with its downloadable file.
struct Assistant {
    QString id;
    QString name;
    QString description;
    QString longDescription;
    QString category;
    QString gameName;  // empty: none
    QString author;
    QString version;
    qint64 versionCode = 1;
    qint64 sortOrder = 0;
    qint64 downloadCount = 0;
    double rating = 0;
    qint64 ratingCount = 0;
    qint64 createdAt = 0;  // seconds since the epoch
    qint64 updatedAt = 0;
    bool emptyUpdatedAt = false;  // the list answer sends "" for updated_at
    QVector<Tag> tags;
    QStringList features;

    // The file: either small content held in memory, or a generated stream of `size` bytes.
    QString fileName;            // last path segment of the download URL
    QString contentType;         // Content-Type of the file answer
    QString contentDisposition;  // empty: no header
    bool absoluteUrl = false;    // the download answer gives an absolute URL
    QByteArray content;          // small files
    qint64 generatedSize = -1;   // large files: size of the generated stream
    QString md5;

    qint64 fileSize() const { return generatedSize >= 0 ? generatedSize : content.size(); }
};

// Fills `out` with bytes [offset, offset + length) of a generated file; the bytes depend only on
// their position, so any range can be served without holding the file.
void generatedBytes(qint64 offset, char* out, std::size_t length);

class Catalog {
public:
    // `size` < 0: the seeded demo catalog (42 entries); otherwise `size` generated entries.
    // `largeFileMb` > 0 adds the benchmark assistant "bench-large" of that many MiB.
    // `windowsProgram`, when given, is served (with a trailer naming the assistant) as every
    // demo assistant instead of the shell script.
    Catalog(int size, qint64 largeFileMb, QByteArray windowsProgram = {});

    const QVector<Assistant>& assistants() const { return _assistants; }  // sort order descending
    const QVector<Tag>& tags() const { return _tags; }
    const Assistant* find(const QString& id) const;
    Assistant* findMutable(const QString& id);

    QJsonObject listItemJson(const Assistant& a) const;
    QJsonObject detailJson(const Assistant& a, const QString& baseUrl) const;
    QJsonObject downloadJson(const Assistant& a, const QString& baseUrl) const;
    QString downloadPath(const Assistant& a) const;

private:
    void addSeeded();
    void addGenerated(int count);
    void addLarge(qint64 megabytes);
    QByteArray demoProgram(const QString& id, const QString& name) const;

    QByteArray _windowsProgram;
    QVector<Assistant> _assistants;
    QVector<Tag> _tags;
};

}  // namespace devservice
