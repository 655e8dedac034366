#include "catalogue/Manifests.h"

#include <QElapsedTimer>
#include <QTest>

class TestManifests : public QObject {
    Q_OBJECT

private slots:
    void parsing_data();
    void parsing();
    void profiles_in_document_order();
    void profiles_of_another_shape_are_skipped_one_by_one();
    void icon_packs_in_document_order();
    void a_long_array_of_objects_takes_linear_time();
};

void TestManifests::parsing_data()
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

void TestManifests::parsing()
{
    QFETCH(QByteArray, body);
    QTEST(parse_manifest(body).has_value(), "parsed");
}

void TestManifests::profiles_in_document_order()
{
    const auto manifest = parse_manifest(R"({
        "Modeling": {"Stream Deck XL": {"Zeta": "z.streamDeckProfile", "Alpha": "a.streamDeckProfile"},
                     "Stream Deck +": {}},
        "Animation": {},
        "Édition": {"Mini": {"Same": "1.streamDeckProfile"}, "MK.2": {"Same": "2.streamDeckProfile"}}
    })");
    QVERIFY(manifest);
    const auto categories = profile_categories(*manifest);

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

void TestManifests::profiles_of_another_shape_are_skipped_one_by_one()
{
    const auto manifest = parse_manifest(R"({
        "A list": ["x"],
        "Kept": {"Device": {"Number": 5, "Good": "g.x", "Null": null, "Object": {}},
                 "Text device": "x",
                 "Other": {"Also good": "o.x"}},
        "Text": "x"
    })");
    QVERIFY(manifest);
    const auto categories = profile_categories(*manifest);
    QCOMPARE(categories.size(), std::size_t(1));
    QCOMPARE(categories[0].title, QStringLiteral("Kept"));
    QCOMPARE(categories[0].device_types.size(), std::size_t(2));
    QCOMPARE(categories[0].device_types[0].profiles.size(), std::size_t(1));
    QCOMPARE(categories[0].device_types[0].profiles[0].name, QStringLiteral("Good"));
    QCOMPARE(categories[0].device_types[1].profiles[0].file, QStringLiteral("o.x"));

    for (const char* other : {"[]", "\"text\"", "42", "null"})
        QVERIFY(profile_categories(*parse_manifest(other)).empty());
}

void TestManifests::icon_packs_in_document_order()
{
    const auto manifest = parse_manifest(R"({"Pack B": "b.streamDeckIconPack", "Broken": 1,
                                             "Pack A": "a.streamDeckIconPack"})");
    QVERIFY(manifest);
    const auto packs = icon_packs(*manifest);
    QCOMPARE(packs.size(), std::size_t(2));
    QCOMPARE(packs[0].name, QStringLiteral("Pack B"));
    QCOMPARE(packs[0].file, QStringLiteral("b.streamDeckIconPack"));
    QCOMPARE(packs[1].name, QStringLiteral("Pack A"));
    QVERIFY(icon_packs(*parse_manifest("[\"a\"]")).empty());
}

void TestManifests::a_long_array_of_objects_takes_linear_time()
{
    // 1 MiB of "{}," once took the parser 20 s: each object's end rescanned the array.
    const QByteArray body = "[" + QByteArray("{},").repeated(350000) + "{}]";
    QElapsedTimer clock;
    clock.start();
    QVERIFY(parse_manifest(body));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(TestManifests)
#include "tst_manifests.moc"
