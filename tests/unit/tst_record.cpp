// The record mechanism: equality, text form and strict JSON reading.

#include <QJsonDocument>
#include <QTest>

#include "models/credentials.h"
#include "record.h"

using namespace tarnwick;

namespace {
// Tag is the smallest record: two required fields, zero and empty defaults. It is nested in Item's
// tags list so that reading, text form, equality and hashing can be checked as they recurse into
// list elements.
struct Tag {
    qint64 id = 0;
    QString name;
    static QString typeName() { return QStringLiteral("Tag"); }
    static constexpr auto fields() {
        using namespace record;
        // Both entries are required, so a Tag element without "name" makes the whole Item read
        // throw, as the "nested missing" row expects.
        return std::tuple{required("id", &Tag::id), required("name", &Tag::name)};
    }
    TARNWICK_RECORD(Tag)
};

// Item uses each kind of entry the record helpers offer. required fields may take a JSON key that
// differs from the member (title is read from "display_title"). field entries keep the member's
// default when the key is absent, and a std::optional member accepts null. tags is a list of
// nested records. local gives a member that JSON never fills but that still counts in the other
// checks.
struct Item {
    qint64 id = 0;
    QString title;
    QString icon = QStringLiteral("default.png");
    std::optional<QString> author;
    QList<Tag> tags;
    bool enabled = true;
    double rating = 0;
    // Declared through local(), so its 3 survives every read, and toJson leaves it out, as
    // writesJsonThatReadsBack checks.
    int localState = 3;
    static QString typeName() { return QStringLiteral("Item"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{
            required("id", &Item::id),      required("title", &Item::title, "display_title"),
            field("icon", &Item::icon),     field("author", &Item::author),
            field("tags", &Item::tags),     field("enabled", &Item::enabled, "is_enabled"),
            field("rating", &Item::rating), local("localState", &Item::localState),
        };
    }
    TARNWICK_RECORD(Item)
};

// A text that does not parse gives an empty object, which then fails on the missing required "id"
// key instead of reading as a default Item.
Item read(const char* json) {
    return record::fromJson<Item>(QJsonDocument::fromJson(json).object());
}
}  // namespace

class TestRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsKeysDefaultsAndNested() {
        // The null author becomes std::nullopt rather than an error because the member is
        // optional. icon, enabled and localState keep their declared defaults because their keys
        // are absent.
        const Item item = read(
            R"({"id": 7.9, "display_title": "雷霆", "author": null,
                "tags": [{"id": 1, "name": "FPS"}], "rating": 4.5})");
        QCOMPARE(item.id, 7);  // a fraction is cut off
        QCOMPARE(item.title, QStringLiteral("雷霆"));
        QCOMPARE(item.icon, QStringLiteral("default.png"));
        QCOMPARE(item.author, std::nullopt);
        QCOMPARE(item.tags.size(), 1);
        QCOMPARE(item.tags.first().name, QStringLiteral("FPS"));
        QCOMPARE(item.enabled, true);
        QCOMPARE(item.rating, 4.5);
        QCOMPARE(item.localState, 3);
    }

    void textFormListsEveryFieldInOrder() {
        const Item item = read(
            R"({"id": 1, "display_title": "a", "author": "b", "tags": [{"id": 2, "name": "t"}]})");
        // Fields appear in the order fields() declares them, under member names rather than JSON
        // keys (title, not display_title), local ones included. The nested list shows each
        // element's own text form in brackets, and the double 0 prints as 0.
        QCOMPARE(item.toString(),
                 QStringLiteral(
                     "Item(id: 1, title: a, icon: default.png, author: b, "
                     "tags: [Tag(id: 2, name: t)], enabled: true, rating: 0, localState: 3)"));
    }

    void equalityAndHashFollowEveryField() {
        Item a = read(R"({"id": 1, "display_title": "a"})");
        Item b = a;
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        // Changing only the local field breaks equality, so == covers members that never reach
        // JSON.
        b.localState = 4;
        QVERIFY(!(a == b));
        b = a;
        // A list that differs by one appended element also breaks equality.
        b.tags.append(Tag{1, QStringLiteral("x")});
        QVERIFY(!(a == b));
        // Nested records compare and hash the same way.
        const Tag tag{1, QStringLiteral("x")};
        QCOMPARE(qHash(tag), qHash(Tag{1, QStringLiteral("x")}));
        QVERIFY(!(tag == Tag{2, QStringLiteral("x")}));
    }

    // Each row pairs input that must be refused with text the error message has to contain: the
    // offending JSON key in quotes, or the list path with its index when an element is not an
    // object at all.
    void failuresNameTheKey_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("missing required")
            << QByteArray(R"({"display_title": "a"})") << QStringLiteral("\"id\"");
        // null counts as missing for a required member that is not optional.
        QTest::newRow("null required")
            << QByteArray(R"({"id": null, "display_title": "a"})") << QStringLiteral("\"id\"");
        // No coercion: a quoted number is refused for a qint64 member.
        QTest::newRow("text for number")
            << QByteArray(R"({"id": "1", "display_title": "a"})") << QStringLiteral("\"id\"");
        QTest::newRow("number for text") << QByteArray(R"({"id": 1, "display_title": 5})")
                                         << QStringLiteral("\"display_title\"");
        QTest::newRow("text for bool")
            << QByteArray(R"({"id": 1, "display_title": "a", "is_enabled": "yes"})")
            << QStringLiteral("\"is_enabled\"");
        QTest::newRow("object for list")
            << QByteArray(R"({"id": 1, "display_title": "a", "tags": {}})")
            << QStringLiteral("\"tags\"");
        QTest::newRow("nested missing")
            << QByteArray(R"({"id": 1, "display_title": "a", "tags": [{"id": 1}]})")
            << QStringLiteral("\"name\"");
        QTest::newRow("nested element kind")
            << QByteArray(R"({"id": 1, "display_title": "a", "tags": [3]})")
            << QStringLiteral("tags[0]");
    }
    // QFAIL returns from the slot, so a read that does not throw ends the row as failed. An
    // exception other than JsonFormatError escapes the catch and also fails it.
    void failuresNameTheKey() {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        try {
            read(json.constData());
            QFAIL("read did not fail");
        } catch (const JsonFormatError& e) {
            QVERIFY2(e.message().contains(key), qPrintable(e.message()));
        }
    }

    // toJson writes title under "display_title" and leaves out localState. Reading the result back
    // gives an equal Item because localState takes its default 3 on both sides.
    void writesJsonThatReadsBack() {
        const Item item = read(
            R"({"id": 3, "display_title": "x", "tags": [{"id": 9, "name": "n"}], "is_enabled": false})");
        const QJsonObject json = record::toJson(item);
        QVERIFY(!json.contains(QStringLiteral("localState")));
        QCOMPARE(json.value(QStringLiteral("display_title")).toString(), QStringLiteral("x"));
        QCOMPARE(record::fromJson<Item>(json), item);
    }

    // Credentials shows the same text form, with member names and true/false for bools, and
    // compares equal member by member.
    void credentialsTextForm() {
        const Credentials c{QStringLiteral("player01"), QStringLiteral("pw"), true, false};
        QCOMPARE(c.toString(), QStringLiteral("Credentials(username: player01, password: pw, "
                                              "rememberMe: true, autoLogin: false)"));
        QVERIFY(c == (Credentials{QStringLiteral("player01"), QStringLiteral("pw"), true, false}));
    }
};

QTEST_GUILESS_MAIN(TestRecord)
#include "tst_record.moc"
