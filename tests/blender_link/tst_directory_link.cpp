/*
 * Tests directory_link::create and directory_link::remove directly, without the messages printed
 * above them. Each row puts one kind of thing at the link's place, makes a single call, then
 * checks the returned error and looks at the disk again. Together the rows demand that remove
 * takes away links only, that create never replaces what is there, and that a refused call leaves
 * everything as it was.
 */
#include "app/shared/FsPath.h"
#include "blender_link/DirectoryLink.h"
#include "support/Links.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The link seam itself, on a real tree: <temp>/plugin with a marker file, and
// <temp>/link where a link or something else stands.
class TestDirectoryLink : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { apply_link_kind_of_this_run(); }
    void init();
    void cleanup();

    void remove_deletes_only_links_data();
    void remove_deletes_only_links();
    void something_already_there_data();
    void something_already_there();

private:
    QString plugin() const { return temp->path() + QStringLiteral("/plugin"); }
    QString link() const { return temp->path() + QStringLiteral("/link"); }

    std::unique_ptr<QTemporaryDir> temp;
};

void TestDirectoryLink::init()
{
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    QVERIFY(QDir().mkpath(plugin()));
    QFile marker(plugin() + QStringLiteral("/__init__.py"));
    // Opening for writing is enough to create the file; it stays empty and is closed on return.
    QVERIFY(marker.open(QIODevice::WriteOnly));
}

void TestDirectoryLink::cleanup()
{
    temp.reset();
}

void TestDirectoryLink::remove_deletes_only_links_data()
{
    QTest::addColumn<AtLinkPlace>("standing");
    QTest::addColumn<bool>("a_link");

    QTest::newRow("a link to the plugin") << AtLinkPlace::link_to_plugin << true;
    QTest::newRow("a dangling link") << AtLinkPlace::dangling_link << true;
    // What a swap after the check would leave: the call itself must refuse it.
    QTest::newRow("an empty real folder") << AtLinkPlace::empty_folder << false;
    QTest::newRow("a real folder with a file") << AtLinkPlace::folder_with_a_file << false;
}

void TestDirectoryLink::remove_deletes_only_links()
{
    QFETCH(AtLinkPlace, standing);
    QFETCH(bool, a_link);
    put_at_link_place(standing, link(), plugin());
    // Confirms the row's premise before the call. A dangling link must count as a link too, so the
    // answer cannot depend on the target being there.
    QCOMPARE(directory_link::is_link(to_fs_path(link())), a_link);
    if (a_link && junctions_forced())
        QVERIFY(QFileInfo(link()).isJunction());

    const std::error_code error = directory_link::remove(to_fs_path(link()));

    // Success is expected exactly for the links; for real folders an error must come back.
    QCOMPARE(!error, a_link);
    QCOMPARE(at_link_place(link(), plugin()), a_link ? AtLinkPlace::nothing : standing);
    // Never the target.
    QCOMPARE(QDir(plugin()).entryList(QDir::Files), QStringList{QStringLiteral("__init__.py")});
}

void TestDirectoryLink::something_already_there_data()
{
    QTest::addColumn<AtLinkPlace>("standing");
    QTest::newRow("a link") << AtLinkPlace::link_to_plugin;
    // A check that follows the link would find nothing here and take the place for free.
    QTest::newRow("a dangling link") << AtLinkPlace::dangling_link;
    QTest::newRow("an empty real folder") << AtLinkPlace::empty_folder;
}

void TestDirectoryLink::something_already_there()
{
    QFETCH(AtLinkPlace, standing);
    put_at_link_place(standing, link(), plugin());
    // Taken before the call, since a link replaced by another could still be of the same kind.
    const QString before = link_target(link());

    const std::error_code error = directory_link::create(to_fs_path(link()), to_fs_path(plugin()));

    // Comparing with std::errc matches by meaning, so the system's own error code need not have
    // the same number.
    QVERIFY(error == std::errc::file_exists);
    QCOMPARE(at_link_place(link(), plugin()), standing);
    QCOMPARE(link_target(link()), before);
}

QTEST_GUILESS_MAIN(TestDirectoryLink)
#include "tst_directory_link.moc"
