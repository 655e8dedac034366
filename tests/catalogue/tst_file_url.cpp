#include "catalogue/FileUrl.h"

#include <QTest>

class TestFileUrl : public QObject {
    Q_OBJECT

private slots:
    void file_values_data();
    void file_values();
    void reference_resolution_data();
    void reference_resolution();
};

void TestFileUrl::file_values_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("url");

    const QString base = QStringLiteral("https://example.com/attachments/profiles/");
    QTest::newRow("bare name") << QStringLiteral("Blender.streamDeckProfile")
                               << base + QStringLiteral("Blender.streamDeckProfile");
    QTest::newRow("a space") << QStringLiteral("Blender Pro.streamDeckProfile")
                             << base + QStringLiteral("Blender%20Pro.streamDeckProfile");
    QTest::newRow("non-ASCII letters, as UTF-8 bytes")
        << QStringLiteral("Zoë Ñ.x") << base + QStringLiteral("Zo%C3%AB%20%C3%91.x");
    QTest::newRow("percent sign") << QStringLiteral("100%.x") << base + QStringLiteral("100%25.x");
    QTest::newRow("query and fragment characters are plain text")
        << QStringLiteral("a?b#c&d=e+f.x") << base + QStringLiteral("a%3Fb%23c%26d%3De%2Bf.x");
    QTest::newRow("unreserved characters stay")
        << QStringLiteral("x~_.-y") << base + QStringLiteral("x~_.-y");
    // Not a scheme: a scheme has no space, so this is a path with a colon in it.
    QTest::newRow("colon after a space")
        << QStringLiteral("Blender 4: Dark.streamDeckIconPack")
        << base + QStringLiteral("Blender%204:%20Dark.streamDeckIconPack");
    QTest::newRow("folder parts") << QStringLiteral("pack/v2/x.y")
                                  << base + QStringLiteral("pack/v2/x.y");
    QTest::newRow("leading slash: same server, its own path")
        << QStringLiteral("/other/x.y") << QStringLiteral("https://example.com/other/x.y");
    QTest::newRow("leading //: another server, same scheme")
        << QStringLiteral("//cdn.example.net/x.y") << QStringLiteral("https://cdn.example.net/x.y");
    QTest::newRow("absolute URL used as it is")
        << QStringLiteral("https://files.example.org/a b.y")
        << QStringLiteral("https://files.example.org/a%20b.y");
    QTest::newRow("a server name that cannot be one: no address")
        << QStringLiteral("//c&n.example/x.y") << QString();
    QTest::newRow("dot segments") << QStringLiteral("./a/../b/./x.y")
                                  << base + QStringLiteral("b/x.y");
    QTest::newRow("dot-dot leaves the base folder")
        << QStringLiteral("../icons/x.y")
        << QStringLiteral("https://example.com/attachments/icons/x.y");
    QTest::newRow("more dot-dots than folders")
        << QStringLiteral("../../../../x.y") << QStringLiteral("https://example.com/x.y");
}

void TestFileUrl::file_values()
{
    QFETCH(QString, value);
    QTEST(resolve_file_url(QStringLiteral("https://example.com/attachments/profiles/"), value),
          "url");
}

// The examples of RFC 3986, section 5.4, against its base "http://a/b/c/d;p?q".
void TestFileUrl::reference_resolution_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("target");
    const char* const examples[][2] = {
        // 5.4.1, normal examples
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // 5.4.2, abnormal examples
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const auto& [reference, target] : examples)
        QTest::addRow("\"%s\"", reference)
            << QString::fromLatin1(reference) << QString::fromLatin1(target);
}

void TestFileUrl::reference_resolution()
{
    QFETCH(QString, reference);
    QTEST(resolve_reference(QStringLiteral("http://a/b/c/d;p?q"), reference), "target");
}

QTEST_GUILESS_MAIN(TestFileUrl)
#include "tst_file_url.moc"
