/*
 * Checks how a Blender folder is scanned for version folders and for the add-on's place in each of
 * them. The scan tests build a small tree in a temporary directory, run scan_blender_folders on it
 * and compare names, paths and the exists flag with what was put there. A scan without data is
 * told apart by the captured standard output: silent when the root is missing, one line with the
 * reason when the root cannot be listed. The name rule is also tested by itself, on bare strings.
 */
#include "app/shared/FsPath.h"
#include "app/shared/System.h"
#include "blender_link/BlenderScan.h"
#include "support/Links.h"
#include "support/StdoutCapture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

class TestBlenderScan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { apply_link_kind_of_this_run(); }
    void init();
    void cleanup();

    void version_names_data();
    void version_names();
    void keeps_only_version_folders_in_listing_order();
    void link_location_and_whether_it_exists();
    void missing_root_gives_no_data();
    void unreadable_root_is_reported();
    void a_name_without_unicode_is_skipped();

private:
    // Makes the parents as well. A failing QVERIFY leaves only this helper, so the calling test is
    // marked as failed but runs on.
    void make_folder(const QString& relative) { QVERIFY(QDir(root()).mkpath(relative)); }
    // The target is a full path, while the link's place is given relative to root(). Callers make
    // the link's parent folder first.
    void make_link(const QString& target, const QString& relative)
    {
        QVERIFY(make_directory_link(target, root() + u'/' + relative));
    }
    // Reads temp, so it may be called only between init() and cleanup().
    QString root() const { return temp->path() + QStringLiteral("/Blender"); }

    // Owns the tree on disk: destroying it deletes the folder with all that the test made.
    std::unique_ptr<QTemporaryDir> temp;
};

// Qt Test calls this before each test function and again before each data row, so no row sees what
// another left behind.
void TestBlenderScan::init()
{
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    QVERIFY(QDir().mkpath(root()));
}

void TestBlenderScan::cleanup()
{
    temp.reset();
}

// The rows pin down one rule: the run of ASCII digits at the start, read as a number, must be 4 or
// more, and what follows does not matter. So "04.1" counts as 4 and passes, "003" counts as 3 and
// fails, and "v4.2" fails for want of a leading digit.
void TestBlenderScan::version_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supported");
    QTest::newRow("4") << QStringLiteral("4") << true;
    QTest::newRow("4.2") << QStringLiteral("4.2") << true;
    QTest::newRow("9.9") << QStringLiteral("9.9") << true;
    QTest::newRow("10.0: read whole, not by its first digit") << QStringLiteral("10.0") << true;
    QTest::newRow("123abc") << QStringLiteral("123abc") << true;
    QTest::newRow("leading zero, 04.1") << QStringLiteral("04.1") << true;
    // The leading number is ten times 2^64, so arithmetic that wraps at 64 bits would make it 0
    // and turn the name down.
    QTest::newRow("a number too long for any integer")
        << QStringLiteral("184467440737095516160.1") << true;
    QTest::newRow("3.6") << QStringLiteral("3.6") << false;
    QTest::newRow("2.93") << QStringLiteral("2.93") << false;
    QTest::newRow("0") << QStringLiteral("0") << false;
    QTest::newRow("003") << QStringLiteral("003") << false;
    QTest::newRow("config") << QStringLiteral("config") << false;
    QTest::newRow("v4.2") << QStringLiteral("v4.2") << false;
    QTest::newRow("empty") << QString() << false;
    // Unicode classes this character as a digit too, so a test such as QChar::isDigit would let it
    // in.
    QTest::newRow("non-ASCII digit four") << QStringLiteral("\u0664.2") << false;
}

void TestBlenderScan::version_names()
{
    QFETCH(QString, name);
    QTEST(is_supported_version_name(name), "supported");
}

void TestBlenderScan::keeps_only_version_folders_in_listing_order()
{
    const QStringList versions = {QStringLiteral("4.0"),    QStringLiteral("4.1"),
                                  QStringLiteral("4.2"),    QStringLiteral("5.0"),
                                  QStringLiteral("9.1"),    QStringLiteral("10.0"),
                                  QStringLiteral("42 ünï"), QStringLiteral("6.0 linked")};
    // Leaves out the last name, "6.0 linked", which must be free for the link made below.
    for (const QString& version : versions.mid(0, versions.size() - 1))
        make_folder(version);
    // The link's target lies in the scanned root, yet its own name is no version, so it may turn
    // up only under the name of the link.
    make_folder(QStringLiteral("elsewhere"));
    make_link(temp->path() + QStringLiteral("/Blender/elsewhere"), QStringLiteral("6.0 linked"));
    for (const char* skipped : {"3.6", "2.93", "0.9", "config", "scripts"})
        make_folder(QString::fromLatin1(skipped));
    // "4.5" and "7.0 dangling" would pass by name. Neither is in versions, so the comparison fails
    // if the scan takes a file or a link without a target for a version folder.
    QFile file(root() + QStringLiteral("/4.5"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    make_link(temp->path() + QStringLiteral("/missing"), QStringLiteral("7.0 dangling"));

    // The order the system lists the folder in, read independently of the scan.
    QStringList listing_order;
    // The filter is wide so that the choice is left to versions alone, which also drops the "."
    // and ".." entries.
    QDirIterator listing(root(), QDir::AllEntries | QDir::System | QDir::Hidden);
    while (listing.hasNext()) {
        const QString name = listing.nextFileInfo().fileName();
        if (versions.contains(name))
            listing_order << name;
    }

    const auto folders = scan_blender_folders(root());
    QVERIFY(folders);
    QStringList scanned;
    for (const auto& folder : *folders)
        scanned << folder.name;
    QCOMPARE(scanned, listing_order);
}

// Gives each version folder a different thing at the add-on's place. "plugin" stands in the root
// as well, but is no version and so must not appear in the result.
void TestBlenderScan::link_location_and_whether_it_exists()
{
    make_folder(QStringLiteral("plugin"));
    make_folder(QStringLiteral("4.0"));
    make_folder(QStringLiteral("4.1/scripts/addons/vantorix_streamdeck_blender"));
    make_folder(QStringLiteral("4.2/scripts/addons"));
    make_link(root() + QStringLiteral("/plugin"),
              QStringLiteral("4.2/scripts/addons/vantorix_streamdeck_blender"));
    make_folder(QStringLiteral("4.3/scripts/addons"));
    make_link(temp->path() + QStringLiteral("/missing"),
              QStringLiteral("4.3/scripts/addons/vantorix_streamdeck_blender"));
    make_folder(QStringLiteral("4.4/scripts/addons"));
    {
        // The block closes the file before the scan runs.
        QFile stray(root() + QStringLiteral("/4.4/scripts/addons/vantorix_streamdeck_blender"));
        QVERIFY(stray.open(QIODevice::WriteOnly));
    }

    const auto folders = scan_blender_folders(root());
    QVERIFY(folders);
    QMap<QString, bool> exists;
    for (const auto& folder : *folders) {
        // The path is expected in full even where nothing stands there yet.
        QCOMPARE(folder.path, root() + u'/' + folder.name +
                                  QStringLiteral("/scripts/addons/vantorix_streamdeck_blender"));
        // Keyed by name, so the order in which the folders were listed plays no part in the
        // comparison.
        exists[folder.name] = folder.exists;
    }
    const QMap<QString, bool> expected = {{QStringLiteral("4.0"), false},  // nothing there
                                          {QStringLiteral("4.1"), true},   // a real folder
                                          {QStringLiteral("4.2"), true},   // a link to a folder
                                          {QStringLiteral("4.3"), false},  // a dangling link
                                          {QStringLiteral("4.4"), false}}; // a stray file
    QCOMPARE(exists, expected);
}

// Having no Blender folder at all is an ordinary case, so it yields no data and prints nothing.
void TestBlenderScan::missing_root_gives_no_data()
{
    StdoutCapture output;
    QVERIFY(!scan_blender_folders(temp->path() + QStringLiteral("/no Blender here")));
    QVERIFY(output.lines().isEmpty());
}

void TestBlenderScan::unreadable_root_is_reported()
{
    // Listing a plain file fails for every user, whereas a folder without read permission would
    // still open for the superuser.
    const QString not_a_folder = temp->path() + QStringLiteral("/Blender.txt");
    QFile file(not_a_folder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // The system's own words for why it cannot list a file as a folder: POSIX
    // names the fault; Windows has a sentence of its own, read here as the
    // program reads it.
    QString reason = QStringLiteral("Not a directory");
    if (current_system() == System::windows) {
        std::error_code error;
        // The overload with an error code reports the failure there instead of throwing.
        std::filesystem::directory_iterator(to_fs_path(not_a_folder), error);
        QVERIFY(error);
        reason = system_error_text(error);
    }

    StdoutCapture output;
    QVERIFY(!scan_blender_folders(not_a_folder));
    QCOMPARE(output.lines(), QStringList{QStringLiteral("Cannot read the Blender folder ") +
                                         not_a_folder + QStringLiteral(": ") + reason});
}

// A folder name the system cannot put in Unicode (bytes that are no UTF-8, as
// Linux allows) is no version: it gets no button and the scan goes on.
void TestBlenderScan::a_name_without_unicode_is_skipped()
{
    make_folder(QStringLiteral("4.0"));
    make_folder(QStringLiteral("5.0"));
    // The name starts with "4." so that only its last two bytes, which never occur in UTF-8, can
    // rule it out.
    const QByteArray raw_name = QFile::encodeName(root()) + "/4.\xff\xfe";
    std::error_code error;
    std::filesystem::create_directory(std::filesystem::path(raw_name.toStdString()), error);
    if (error)
        QSKIP("this file system takes only names in Unicode");

    StdoutCapture output;
    const auto folders = scan_blender_folders(root());
    QVERIFY(folders);
    QStringList scanned;
    for (const auto& folder : *folders)
        scanned << folder.name;
    // The file system may list the two folders in either order.
    scanned.sort();
    QCOMPARE(scanned, (QStringList{QStringLiteral("4.0"), QStringLiteral("5.0")}));
    QVERIFY(output.lines().isEmpty());
}

QTEST_GUILESS_MAIN(TestBlenderScan)
#include "tst_blender_scan.moc"
