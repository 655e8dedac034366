#include "blender_link/DirectoryLink.h"
#include "app/shared/FsPath.h"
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
    QVERIFY(marker.open(QIODevice::WriteOnly));
}

void TestDirectoryLink::cleanup()
{
    temp.reset();
}

namespace {

// What stands at the link's place.
enum class Standing { link_to_plugin, dangling_link, empty_folder, folder_with_a_file };

void place(Standing standing, const QString& plugin, const QString& link)
{
    switch (standing) {
    case Standing::link_to_plugin:
        QVERIFY(make_directory_link(plugin, link));
        break;
    case Standing::dangling_link:
        QVERIFY(make_directory_link(plugin + QStringLiteral("-gone"), link));
        break;
    case Standing::empty_folder:
        QVERIFY(QDir().mkpath(link));
        break;
    case Standing::folder_with_a_file: {
        QVERIFY(QDir().mkpath(link));
        QFile file(link + QStringLiteral("/keep.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    }
}

} // namespace

void TestDirectoryLink::remove_deletes_only_links_data()
{
    QTest::addColumn<Standing>("standing");
    QTest::addColumn<bool>("a_link");

    QTest::newRow("a link to the plugin") << Standing::link_to_plugin << true;
    QTest::newRow("a dangling link") << Standing::dangling_link << true;
    // What a swap after the check would leave: the call itself must refuse it.
    QTest::newRow("an empty real folder") << Standing::empty_folder << false;
    QTest::newRow("a real folder with a file") << Standing::folder_with_a_file << false;
}

void TestDirectoryLink::remove_deletes_only_links()
{
    QFETCH(Standing, standing);
    QFETCH(bool, a_link);
    place(standing, plugin(), link());
    QCOMPARE(directory_link::is_link(to_fs_path(link())), a_link);
    if (a_link && junctions_forced())
        QVERIFY(QFileInfo(link()).isJunction());

    const std::error_code error = directory_link::remove(to_fs_path(link()));

    QCOMPARE(!error, a_link);
    QCOMPARE(QFileInfo(link()).exists() || is_directory_link(link()), !a_link);
    if (!a_link)
        QVERIFY(QFileInfo(link()).isDir());
    // Never the target.
    QCOMPARE(QDir(plugin()).entryList(QDir::Files), QStringList{QStringLiteral("__init__.py")});
}

void TestDirectoryLink::something_already_there_data()
{
    QTest::addColumn<Standing>("standing");
    QTest::newRow("a link") << Standing::link_to_plugin;
    QTest::newRow("a dangling link") << Standing::dangling_link;
    QTest::newRow("an empty real folder") << Standing::empty_folder;
}

void TestDirectoryLink::something_already_there()
{
    QFETCH(Standing, standing);
    place(standing, plugin(), link());
    const QString before = link_target(link());

    const std::error_code error = directory_link::create(to_fs_path(link()), to_fs_path(plugin()));

    QVERIFY(error == std::errc::file_exists);
    QCOMPARE(is_directory_link(link()), standing != Standing::empty_folder);
    QCOMPARE(link_target(link()), before);
}

QTEST_GUILESS_MAIN(TestDirectoryLink)
#include "tst_directory_link.moc"
