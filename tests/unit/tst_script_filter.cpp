// Keyword, tag and sort rules of the catalog and library lists.

#include <QTest>

#include "script_filter_service.h"

using namespace tarnwick;

namespace {
ScriptModel script(const char* id, const char* name, const char* description, QStringList tags,
                   QStringList tagIds, const char* creator, int day) {
    ScriptModel s;
    s.id = QString::fromUtf8(id);
    s.name = QString::fromUtf8(name);
    s.description = QString::fromUtf8(description);
    s.tags = std::move(tags);
    s.tagIds = std::move(tagIds);
    s.creatorName = QString::fromUtf8(creator);
    s.updatedAt = QDateTime(QDate(2026, 1, day), QTime(12, 0));
    return s;
}

// Server order: c, a, b.
const QList<ScriptModel> kList{
    script("c", "Gamma 钓鱼", "auto FISHING", {QStringLiteral("自动化")}, {QStringLiteral("t1")},
           "星尘", 2),
    script("a", "alpha", "采集助手", {QStringLiteral("采集"), QStringLiteral("Free")},
           {QStringLiteral("t4"), QStringLiteral("t6")}, "北辰", 9),
    script("b", "Beta", "连招", {}, {}, "NightOwl", 5),
};

QStringList ids(const QList<ScriptModel>& list) {
    QStringList out;
    for (const auto& s : list) out << s.id;
    return out;
}
}  // namespace

class TestScriptFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row runs once through rules(). A tag or sort key of "-" stands for no value, while an
    // empty string is passed through as a real, empty tag. Updates fall on days 2 (c), 9 (a) and 5
    // (b) of the month, so date sorts give a, b, c descending and c, b, a ascending.
    void rules_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("tag");      // "-" for none
        QTest::addColumn<QString>("sortKey");  // "-" for none
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("expected");
        const QString none = QStringLiteral("-");
        // Converts every text from UTF-8, so the Chinese keywords reach the filter intact and
        // compare equal to the fixture texts.
        auto row = [&](const char* name, const char* kw, const char* tag, const char* key,
                       const char* order, QStringList expected) {
            QTest::newRow(name) << QString::fromUtf8(kw) << QString::fromUtf8(tag)
                                << QString::fromUtf8(key) << QString::fromUtf8(order) << expected;
        };
        // With an empty keyword and no tag or sort key, the list comes back in server order even
        // though the order is "asc".
        row("nothing keeps server order", "", "-", "-", "asc",
            {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")});
        // An empty tag acts as no filter at all. By contrast, the next two rows show a real tag
        // must equal a whole entry of tagIds: "t" matches neither "t1", "t4" nor "t6".
        row("empty tag is no filter", "", "", "-", "desc",
            {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")});
        row("tag", "", "t4", "-", "desc", {QStringLiteral("a")});
        row("tag matches exactly", "", "t", "-", "desc", {});
        row("keyword in name, any case", "GAMMA", "-", "-", "desc", {QStringLiteral("c")});
        row("keyword in description", "fishing", "-", "-", "desc", {QStringLiteral("c")});
        // Matches the display text "Free" in tags, ignoring case. The ids in tagIds are searched
        // only by the tag filter.
        row("keyword in a tag", "free", "-", "-", "desc", {QStringLiteral("a")});
        row("keyword in creator", "owl", "-", "-", "desc", {QStringLiteral("b")});
        row("chinese keyword", "采集", "-", "-", "desc", {QStringLiteral("a")});
        // The keyword is used as given, so the leading space keeps " alpha" from matching "alpha".
        row("keyword is not trimmed", " alpha", "-", "-", "desc", {});
        // Tag and keyword must both hold. Tag t1 is only on c, and the keyword only appears on a,
        // so nothing is left.
        row("tag and keyword", "采集", "t1", "-", "desc", {});
        row("newest desc", "", "-", "newest", "desc",
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        row("newest asc", "", "-", "newest", "asc",
            {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")});
        row("updated_at desc", "", "-", "updated_at", "desc",
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // The downloads key also orders by updatedAt: ascending is c (day 2), b (day 5), a (day
        // 9).
        row("downloads compares dates", "", "-", "downloads", "asc",
            {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")});
        // Any order text other than "asc" sorts descending, so "up" gives the same result as
        // "desc".
        row("other order text is desc", "", "-", "newest", "up",
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Names compare by character code, not by case-folded text. The capitals B and G come
        // before the lowercase a of "alpha", giving b, c, a.
        row("name by character codes asc", "", "-", "name", "asc",
            {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")});
        row("name desc", "", "-", "name", "desc",
            {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")});
        // Neither rating nor an unknown key reorders the list; the server order stays.
        row("rating keeps order", "", "-", "rating", "asc",
            {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")});
        row("unknown key keeps order", "", "-", "popularity", "asc",
            {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")});
        Q_UNUSED(none);
    }
    void rules() {
        QFETCH(QString, keyword);
        QFETCH(QString, tag);
        QFETCH(QString, sortKey);
        QFETCH(QString, order);
        QFETCH(QStringList, expected);
        // The fields are filled in this order: keyword, tag, sort key, order. Each "-" becomes
        // std::nullopt so the no-value branch of the service is exercised.
        ScriptFilterConfig config{
            keyword, tag == QLatin1String("-") ? std::nullopt : std::optional<QString>(tag),
            sortKey == QLatin1String("-") ? std::nullopt : std::optional<QString>(sortKey), order};
        // Takes a copy first, so the later compare proves apply() returned a new list rather than
        // reordering its argument.
        const QList<ScriptModel> before = kList;
        QCOMPARE(ids(ScriptFilterService::apply(kList, config)), expected);
        QCOMPARE(kList, before);  // the input is left alone
    }
};

QTEST_GUILESS_MAIN(TestScriptFilter)
#include "tst_script_filter.moc"
