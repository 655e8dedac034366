#include "catalogue/SavedFileName.h"

#include <QTest>

// The name a download is saved under, on each system's rules.
class TestSavedFileName : public QObject {
    Q_OBJECT

private slots:
    void plain_names_data();
    void plain_names();
    void names_of_no_file_data();
    void names_of_no_file();
};

void TestSavedFileName::plain_names_data()
{
    QTest::addColumn<System>("system");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("saved_as");

    const System mac = System::macos;
    const System windows = System::windows;
    QTest::newRow("last component") << mac << QStringLiteral("a/b\\c.streamDeckProfile")
                                    << QStringLiteral("c.streamDeckProfile");
    QTest::newRow("colon, macOS") << mac << QStringLiteral("sub/:x.streamDeckIconPack")
                                  << QStringLiteral("_x.streamDeckIconPack");
    QTest::newRow("drive letter, Windows")
        << windows << QStringLiteral("sub/C:evil.x") << QStringLiteral("C_evil.x");
    QTest::newRow("alternate stream, Windows")
        << windows << QStringLiteral("a.x:stream") << QStringLiteral("a.x_stream");
    QTest::newRow("characters Windows cannot hold")
        << windows << QStringLiteral("a<b>c\"d|e?f*g\x01h.x")
        << QStringLiteral("a_b_c_d_e_f_g_h.x");
    QTest::newRow("the same characters stay on macOS")
        << mac << QStringLiteral("a<b>c\"d|e?f*g.x") << QStringLiteral("a<b>c\"d|e?f*g.x");
    QTest::newRow("device name, Windows")
        << windows << QStringLiteral("packs/CON") << QStringLiteral("_CON");
    QTest::newRow("device name with an extension, any case")
        << windows << QStringLiteral("nul.streamDeckProfile")
        << QStringLiteral("_nul.streamDeckProfile");
    QTest::newRow("numbered device")
        << windows << QStringLiteral("COM1.x") << QStringLiteral("_COM1.x");
    QTest::newRow("device name with spaces before the extension")
        << windows << QStringLiteral("CON .x") << QStringLiteral("_CON .x");
    QTest::newRow("console device")
        << windows << QStringLiteral("CONOUT$") << QStringLiteral("_CONOUT$");
    QTest::newRow("dots and spaces at the end, Windows")
        << windows << QStringLiteral("a.streamDeckProfile. .")
        << QStringLiteral("a.streamDeckProfile___");
    QTest::newRow("a device name's look-alike stays")
        << windows << QStringLiteral("CONSOLE.x") << QStringLiteral("CONSOLE.x");
    QTest::newRow("device names mean nothing on macOS")
        << mac << QStringLiteral("CON") << QStringLiteral("CON");
    QTest::newRow("non-ASCII stays")
        << windows << QStringLiteral("Zoë/Ñandú.x") << QStringLiteral("Ñandú.x");
}

void TestSavedFileName::plain_names()
{
    QFETCH(System, system);
    QFETCH(QString, value);
    const Outcome<QString> name = saved_file_name(value, system);
    QVERIFY2(name, qPrintable(name ? QString() : name.reason()));
    QTEST(name.value(), "saved_as");
}

void TestSavedFileName::names_of_no_file_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString();
    QTest::newRow("ends with a slash") << QStringLiteral("packs/");
    QTest::newRow("ends with a backslash") << QStringLiteral("packs\\");
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("dot-dot") << QStringLiteral("packs/..");
}

void TestSavedFileName::names_of_no_file()
{
    QFETCH(QString, value);
    for (const System system : {System::windows, System::macos}) {
        const Outcome<QString> name = saved_file_name(value, system);
        QVERIFY(!name);
        QCOMPARE(name.reason(), u'"' + value + QStringLiteral("\" does not name a file"));
    }
}

QTEST_GUILESS_MAIN(TestSavedFileName)
#include "tst_saved_file_name.moc"
