#include "blender_link/LinkActions.h"
#include "support/Links.h"
#include "support/PathLimit.h"
#include "support/StdoutCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

// Each test works on a real tree: <temp>/Blender/4.2 as the version folder and
// <temp>/plugin as the add-on folder, with a marker file that must survive.
class TestLinkActions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { apply_link_kind_of_this_run(); }
    void init();
    void cleanup();

    void add_data();
    void add();
    void add_fails_with_the_system_description_data();
    void add_fails_with_the_system_description();
    void remove_data();
    void remove();

private:
    QString blender() const { return temp->path() + QStringLiteral("/Blender"); }
    QString version() const { return blender() + QStringLiteral("/4.2"); }
    QString plugin() const { return temp->path() + QStringLiteral("/plugin"); }
    QString link() const
    {
        return version() + QStringLiteral("/scripts/addons/vantorix_streamdeck_blender");
    }
    bool plugin_intact() const { return QFile::exists(plugin() + QStringLiteral("/__init__.py")); }

    std::unique_ptr<QTemporaryDir> temp;
};

void TestLinkActions::init()
{
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    QVERIFY(QDir().mkpath(version()));
    QVERIFY(QDir().mkpath(plugin()));
    QFile marker(plugin() + QStringLiteral("/__init__.py"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
}

void TestLinkActions::cleanup()
{
    temp.reset();
}

namespace {

// What stands in the version folder before the action.
enum class Before {
    nothing,
    scripts,
    scripts_and_addons,
    file_named_scripts,
    link_to_plugin,
    dangling_link,
    real_folder
};

void prepare(Before before, const QString& version, const QString& plugin, const QString& link)
{
    const QString addons = version + QStringLiteral("/scripts/addons");
    switch (before) {
    case Before::nothing:
        break;
    case Before::scripts:
        QVERIFY(QDir().mkpath(version + QStringLiteral("/scripts")));
        break;
    case Before::scripts_and_addons:
        QVERIFY(QDir().mkpath(addons));
        break;
    case Before::file_named_scripts: {
        QFile file(version + QStringLiteral("/scripts"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    case Before::link_to_plugin:
        QVERIFY(QDir().mkpath(addons));
        QVERIFY(make_directory_link(plugin, link));
        break;
    case Before::dangling_link:
        QVERIFY(QDir().mkpath(addons));
        QVERIFY(make_directory_link(plugin + QStringLiteral("-gone"), link));
        break;
    case Before::real_folder:
        QVERIFY(QDir().mkpath(link));
        break;
    }
}

} // namespace

void TestLinkActions::add_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("created");

    QTest::newRow("no scripts folder") << Before::nothing << true;
    QTest::newRow("scripts without addons") << Before::scripts << true;
    QTest::newRow("scripts/addons in place") << Before::scripts_and_addons << true;
    QTest::newRow("a file named scripts") << Before::file_named_scripts << false;
    QTest::newRow("the link is there already") << Before::link_to_plugin << false;
    QTest::newRow("a dangling link is there") << Before::dangling_link << false;
    QTest::newRow("a real folder is there") << Before::real_folder << false;
}

void TestLinkActions::add()
{
    QFETCH(Before, before);
    QFETCH(bool, created);
    prepare(before, version(), plugin(), link());
    const QString link_target_before = link_target(link());

    StdoutCapture output;
    add_addon_link(blender(), plugin(), QStringLiteral("4.2"), link());

    if (created) {
        QCOMPARE(output.lines(), QStringList{QStringLiteral("Symbolic link created: ") + link() +
                                             QStringLiteral(" -> ") + plugin()});
        QVERIFY(is_directory_link(link()));
        QVERIFY(leads_to(link(), plugin()));
        if (junctions_forced())
            QVERIFY(QFileInfo(link()).isJunction());
        // Blender lists the add-on's files through the link.
        QCOMPARE(QDir(link()).entryList(QDir::Files), QStringList{QStringLiteral("__init__.py")});
    } else {
        QCOMPARE(output.lines(), QStringList{QStringLiteral("Link already exists: 4.2")});
        QCOMPARE(link_target(link()), link_target_before);
    }
    QVERIFY(plugin_intact());
}

void TestLinkActions::add_fails_with_the_system_description_data()
{
    QTest::addColumn<bool>("read_only");
    QTest::newRow("version folder not writable") << true;
    QTest::newRow("path longer than the system allows") << false;
}

void TestLinkActions::add_fails_with_the_system_description()
{
    QFETCH(bool, read_only);
    const QFileDevice::Permissions writable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QString blender_path = blender();
    QString name = QStringLiteral("4.2");
    QString expected;
    if (read_only) {
        QVERIFY(QFile::setPermissions(version(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (QTemporaryFile(version() + QStringLiteral("/probe")).open()) {
            QVERIFY(QFile::setPermissions(version(), writable));
            QSKIP("this user writes into read-only folders (the superuser; anyone on Windows, "
                  "where the read-only attribute does not guard a folder)");
        }
        expected = QStringLiteral("Error creating symlink: Permission denied");
    } else {
        const std::optional<long> path_max = path_limit(temp->path());
        if (!path_max)
            QSKIP("this system gives no one path limit to test against (on Windows it depends "
                  "on a machine setting and on the program's manifest)");
        QVERIFY(*path_max > 400);
        // A version folder whose own path just fits, so that scripts inside it cannot.
        // Folders of 100 characters, so that the version name stays within the
        // system's limit for one name.
        while (blender_path.size() < *path_max - 200)
            blender_path += u'/' + QString(100, u'd');
        name = u'4' + QString(*path_max - 6 - blender_path.size() - 2, u'x');
        QVERIFY(QDir().mkpath(blender_path + u'/' + name));
        expected = QStringLiteral("Error creating symlink: File name too long");
    }
    const QString version_folder = blender_path + u'/' + name;

    StdoutCapture output;
    add_addon_link(blender_path, plugin(), name,
                   version_folder + QStringLiteral("/scripts/addons/vantorix_streamdeck_blender"));
    QCOMPARE(output.lines(), QStringList{expected});
    QVERIFY(QDir(version_folder).isEmpty());
    QVERIFY(QFile::setPermissions(version(), writable));
}

void TestLinkActions::remove_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<bool>("link_left");
    QTest::addColumn<bool>("folder_left");

    QTest::newRow("a link") << Before::link_to_plugin
                            << QStringList{QStringLiteral("Removed from 4.2")} << false << false;
    QTest::newRow("a dangling link")
        << Before::dangling_link << QStringList{QStringLiteral("Removed from 4.2")} << false
        << false;
    QTest::newRow("a real folder") << Before::real_folder << QStringList() << false << true;
    QTest::newRow("nothing") << Before::scripts_and_addons << QStringList() << false << false;
}

void TestLinkActions::remove()
{
    QFETCH(Before, before);
    prepare(before, version(), plugin(), link());

    StdoutCapture output;
    remove_addon_link(QStringLiteral("4.2"), link());

    QTEST(output.lines(), "printed");
    QTEST(is_directory_link(link()), "link_left");
    QTEST(QFileInfo(link()).isDir() && !is_directory_link(link()), "folder_left");
    QVERIFY(plugin_intact());
}

QTEST_GUILESS_MAIN(TestLinkActions)
#include "tst_link_actions.moc"
