#include "catalogue/Manifest.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <limits>
#include <optional>

class TestManifest : public QObject {
    Q_OBJECT

private slots:
    void parsing_data();
    void parsing();
    void profiles_in_document_order();
    void profiles_of_another_shape_are_skipped_one_by_one();
    void icon_packs_in_document_order();
    void a_long_array_of_objects_takes_linear_time();
    void a_repeated_name_keeps_its_first_place_and_last_value();
    void an_object_of_many_names_takes_linear_time();
};

namespace {

// How many times as long a parse of `large` takes as one of `small`. Each is
// the shortest of a few runs, taken in turn: a busy machine lengthens a run,
// never shortens it, and a spell of load falls on both sizes alike. Linear
// work four times the size takes about four times as long, quadratic sixteen.
// No ratio where either fails to parse.
std::optional<double> parse_time_ratio(const QByteArray& small, const QByteArray& large)
{
    qint64 shortest_small = std::numeric_limits<qint64>::max();
    qint64 shortest_large = std::numeric_limits<qint64>::max();
    const auto time_of = [](const QByteArray& body, qint64& shortest) {
        QElapsedTimer clock;
        clock.start();
        const bool parsed = Manifest::parse(body).has_value();
        shortest = std::min(shortest, clock.nsecsElapsed());
        return parsed;
    };
    for (int round = 0; round < 3; ++round)
        if (!time_of(small, shortest_small) || !time_of(large, shortest_large))
            return std::nullopt;
    return double(shortest_large) / double(std::max<qint64>(shortest_small, 1));
}

} // namespace

void TestManifest::parsing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("parsed");

    QTest::newRow("object") << QByteArray(R"({"a": "b"})") << true;
    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("non-ASCII text") << QByteArray(R"({"Zoë": "ü.x"})") << true;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << false;
    QTest::newRow("HTML page") << QByteArray("<!DOCTYPE html><html><body>Not here</body></html>")
                               << false;
    QTest::newRow("empty body") << QByteArray() << false;
    QTest::newRow("invalid UTF-8") << QByteArray("{\"a\": \"\xC3\x28\"}") << false;
    QTest::newRow("trailing garbage") << QByteArray("{} x") << false;
    QTest::newRow("deeply nested, unbalanced") << QByteArray(200000, '[') << false;
    QTest::newRow("deeply nested, balanced")
        << QByteArray(100000, '[') + QByteArray(100000, ']') << false;
    QTest::newRow("64 levels") << QByteArray(64, '[') + QByteArray(64, ']') << true;
    QTest::newRow("65 levels") << QByteArray(65, '[') + QByteArray(65, ']') << false;
    QTest::newRow("65 levels of objects")
        << QByteArray(R"({"a":)").repeated(65) + "1" + QByteArray(65, '}') << false;
    QTest::newRow("64 levels of objects")
        << QByteArray(R"({"a":)").repeated(64) + "1" + QByteArray(64, '}') << true;
}

void TestManifest::parsing()
{
    QFETCH(QByteArray, body);
    QTEST(Manifest::parse(body).has_value(), "parsed");
}

void TestManifest::profiles_in_document_order()
{
    const auto manifest = Manifest::parse(R"({
        "Modeling": {"Stream Deck XL": {"Zeta": "z.streamDeckProfile", "Alpha": "a.streamDeckProfile"},
                     "Stream Deck +": {}},
        "Animation": {},
        "Édition": {"Mini": {"Same": "1.streamDeckProfile"}, "MK.2": {"Same": "2.streamDeckProfile"}}
    })");
    QVERIFY(manifest);
    const auto categories = manifest->profile_categories();

    QStringList read;
    for (const auto& category : categories) {
        read << QStringLiteral("# ") + category.title;
        for (const auto& device : category.device_types) {
            read << QStringLiteral("## ") + device.label;
            for (const auto& profile : device.profiles)
                read << profile.name + QStringLiteral(" -> ") + profile.file;
        }
    }
    QCOMPARE(read,
             (QStringList{QStringLiteral("# Modeling"), QStringLiteral("## Stream Deck XL"),
                          QStringLiteral("Zeta -> z.streamDeckProfile"),
                          QStringLiteral("Alpha -> a.streamDeckProfile"),
                          QStringLiteral("## Stream Deck +"), QStringLiteral("# Animation"),
                          QStringLiteral("# Édition"), QStringLiteral("## Mini"),
                          QStringLiteral("Same -> 1.streamDeckProfile"), QStringLiteral("## MK.2"),
                          QStringLiteral("Same -> 2.streamDeckProfile")}));
}

void TestManifest::profiles_of_another_shape_are_skipped_one_by_one()
{
    const auto manifest = Manifest::parse(R"({
        "A list": ["x"],
        "Kept": {"Device": {"Number": 5, "Good": "g.x", "Null": null, "Object": {}},
                 "Text device": "x",
                 "Other": {"Also good": "o.x"}},
        "Text": "x"
    })");
    QVERIFY(manifest);
    const auto categories = manifest->profile_categories();
    QCOMPARE(categories.size(), std::size_t(1));
    QCOMPARE(categories[0].title, QStringLiteral("Kept"));
    QCOMPARE(categories[0].device_types.size(), std::size_t(2));
    QCOMPARE(categories[0].device_types[0].profiles.size(), std::size_t(1));
    QCOMPARE(categories[0].device_types[0].profiles[0].name, QStringLiteral("Good"));
    QCOMPARE(categories[0].device_types[1].profiles[0].file, QStringLiteral("o.x"));

    for (const char* other : {"[]", "\"text\"", "42", "null"})
        QVERIFY(Manifest::parse(other)->profile_categories().empty());
}

void TestManifest::icon_packs_in_document_order()
{
    const auto manifest = Manifest::parse(R"({"Pack B": "b.streamDeckIconPack", "Broken": 1,
                                             "Pack A": "a.streamDeckIconPack"})");
    QVERIFY(manifest);
    const auto packs = manifest->icon_packs();
    QCOMPARE(packs.size(), std::size_t(2));
    QCOMPARE(packs[0].name, QStringLiteral("Pack B"));
    QCOMPARE(packs[0].file, QStringLiteral("b.streamDeckIconPack"));
    QCOMPARE(packs[1].name, QStringLiteral("Pack A"));
    QVERIFY(Manifest::parse("[\"a\"]")->icon_packs().empty());
}

void TestManifest::a_long_array_of_objects_takes_linear_time()
{
    // 1 MiB of "{}," once took the parser 20 s: each object's end rescanned the array.
    const auto array_of = [](int objects) {
        return "[" + QByteArray("{},").repeated(objects - 1) + "{}]";
    };
    const auto ratio = parse_time_ratio(array_of(87500), array_of(350000));
    QVERIFY(ratio);
    QVERIFY2(
        *ratio < 8,
        qPrintable(
            QStringLiteral("four times the objects took %1 times as long").arg(*ratio, 0, 'f', 1)));
}

void TestManifest::a_repeated_name_keeps_its_first_place_and_last_value()
{
    const auto manifest = Manifest::parse(R"({"A": "first.x", "B": "b.x", "A": "last.x"})");
    QVERIFY(manifest);
    const auto packs = manifest->icon_packs();
    QCOMPARE(packs.size(), std::size_t(2));
    QCOMPARE(packs[0].name, QStringLiteral("A"));
    QCOMPARE(packs[0].file, QStringLiteral("last.x"));
    QCOMPARE(packs[1].name, QStringLiteral("B"));
}

void TestManifest::an_object_of_many_names_takes_linear_time()
{
    // A manifest of 1 MiB holds about 96,000 empty categories, names in one
    // object, which took a parser that searched the names one by one minutes.
    const auto object_of = [](int names) {
        QByteArray body = "{";
        for (int category = 0; category < names; ++category)
            body += (category > 0 ? "," : "") + QByteArray("\"") + QByteArray::number(category) +
                    "\":{}";
        return body + "}";
    };
    const QByteArray large = object_of(32000);
    const auto manifest = Manifest::parse(large);
    QVERIFY(manifest);
    QCOMPARE(manifest->profile_categories().size(), std::size_t(32000));
    const auto ratio = parse_time_ratio(object_of(8000), large);
    QVERIFY(ratio);
    QVERIFY2(
        *ratio < 8,
        qPrintable(
            QStringLiteral("four times the names took %1 times as long").arg(*ratio, 0, 'f', 1)));
}

QTEST_GUILESS_MAIN(TestManifest)
#include "tst_manifest.moc"
