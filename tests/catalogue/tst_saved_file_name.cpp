#include "app/shared/System.h"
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
    void names_made_to_fit_data();
    void names_made_to_fit();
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
    // On every system: no control character goes into a file name, and no
    // saved file is hidden.
    for (const System system : {mac, windows}) {
        const QLatin1String where(system == mac ? ", macOS" : ", Windows");
        QTest::newRow(qPrintable(QStringLiteral("a line break") + where))
            << system << QStringLiteral("a\nb.streamDeckIconPack")
            << QStringLiteral("a_b.streamDeckIconPack");
        QTest::newRow(qPrintable(QStringLiteral("escape, delete and C1 controls") + where))
            << system << QStringLiteral("a\x1b[0m\x7f\u0085\u009b.x")
            << QStringLiteral("a_[0m___.x");
        QTest::newRow(qPrintable(QStringLiteral("a leading dot") + where))
            << system << QStringLiteral(".streamDeckProfile")
            << QStringLiteral("_streamDeckProfile");
        QTest::newRow(qPrintable(QStringLiteral("two leading dots") + where))
            << system << QStringLiteral("packs/..streamDeckIconPack")
            << QStringLiteral("_.streamDeckIconPack");
    }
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
    // A right-to-left override would show "Invoice…Pack.exe" as a pack; every
    // bidirectional control and invisible character becomes "_", on both systems.
    for (const System system : {mac, windows}) {
        const char* where = system == mac ? ", macOS" : ", Windows";
        QTest::newRow(qPrintable(QStringLiteral("right-to-left override") + QLatin1String(where)))
            << system << QStringLiteral("Invoice\u202ekcaPnocI.streamDeckIconPack")
            << QStringLiteral("Invoice_kcaPnocI.streamDeckIconPack");
    }
    QTest::newRow("every bidirectional control and invisible character")
        << mac
        << QStringLiteral("a\u061c\u200e\u200f\u202a\u202b\u202c\u202d\u2066\u2067\u2068\u2069"
                          "\u200b\u2060\ufeff\u2028\u2029b.x")
        << QStringLiteral("a________________b.x");
    // The joiners that emoji and many scripts need stay.
    QTest::newRow("joiners stay")
        << mac << QStringLiteral("\U0001F469\u200D\U0001F4BB \u0645\u200C\u06CC.x")
        << QStringLiteral("\U0001F469\u200D\U0001F4BB \u0645\u200C\u06CC.x");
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

// The room is counted as the system counts a name (UTF-8 bytes here, UTF-16
// units on Windows): the expectations below are for bytes, so Windows skips.
void TestSavedFileName::names_made_to_fit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("fitted"); // or why nothing fits, in brackets

    const QString pack = QStringLiteral(".streamDeckIconPack"); // 19 bytes
    QTest::newRow("fits as it is")
        << QStringLiteral("abcdef") + pack << 25 << QStringLiteral("abcdef") + pack;
    // "…" is three bytes: 25 - 19 - 3 leaves three of the stem's characters.
    QTest::newRow("shortened in the middle of the stem")
        << QStringLiteral("abcdefg") + pack << 25 << QStringLiteral("ab\u2026g") + pack;
    QTest::newRow("a long ASCII name") << QString(300, u'x') + QStringLiteral("END") + pack << 233
                                       << QString(106, u'x') + QStringLiteral("\u2026") +
                                              QString(102, u'x') + QStringLiteral("END") + pack;
    // Two-byte letters are never split, whatever the byte count.
    QTest::newRow("whole two-byte letters")
        << QStringLiteral("\u00e9\u00e9\u00e9\u00e9\u00e9") + pack << 28
        << QStringLiteral("\u00e9\u00e9\u2026\u00e9") + pack;
    // An emoji family is one character of 18 bytes: kept whole or dropped whole.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    QTest::newRow("emoji with joiners stay whole")
        << family + family + family + pack << 58
        << family + QStringLiteral("\u2026") + family + pack;
    QTest::newRow("no room for even one character")
        << QStringLiteral("abcdef") + pack << 22 << QStringLiteral("(no room)");
    // One letter with 200 combining marks is 401 bytes: no shortening makes it fit.
    QTest::newRow("a character longer than the room")
        << QStringLiteral("e") + QString(200, u'\u0301') + pack << 233
        << QStringLiteral("(characters too long)");
    QTest::newRow("a name without an extension")
        << QStringLiteral("abcdefghij") << 7 << QStringLiteral("ab\u2026ij");
}

void TestSavedFileName::names_made_to_fit()
{
    QFETCH(QString, name);
    QFETCH(int, room);
    QFETCH(QString, fitted);
    if (current_system() == System::windows)
        QSKIP("the room is counted in UTF-16 units on Windows");
    const std::variant<QString, NoFittingName> result =
        name_fitting(name, static_cast<std::size_t>(room));
    if (const auto* no_fit = std::get_if<NoFittingName>(&result)) {
        QCOMPARE(*no_fit == NoFittingName::no_room ? QStringLiteral("(no room)")
                                                   : QStringLiteral("(characters too long)"),
                 fitted);
        return;
    }
    QCOMPARE(std::get<QString>(result), fitted);
    QVERIFY(std::get<QString>(result).toUtf8().size() <= room);
}

QTEST_GUILESS_MAIN(TestSavedFileName)
#include "tst_saved_file_name.moc"
