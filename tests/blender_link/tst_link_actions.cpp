/*
 * Tests the two actions on an add-on link, add_addon_link and remove_addon_link, by what they
 * leave on disk and what they print. A row first sets up the folders above the link's place, then
 * what stands at that place, and only then starts capturing output and calls the action. Adding
 * must create the folders that are lacking and report either the new link, that something is there
 * already, or the system's reason for failing. Removing must print a line only when a link was
 * really taken away.
 */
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
    // The marker would be gone if an action had followed the link and deleted inside the add-on
    // folder.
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

// What stands in the version folder above the link's place.
enum class Above { version_only, scripts, scripts_and_addons, file_named_scripts };

// Must run before put_at_link_place, which needs scripts/addons to exist in the rows that put
// something there. A failing QVERIFY returns from here only, not from the test.
void prepare(Above above, const QString& version)
{
    switch (above) {
    case Above::version_only:
        break;
    case Above::scripts:
        QVERIFY(QDir().mkpath(version + QStringLiteral("/scripts")));
        break;
    case Above::scripts_and_addons:
        QVERIFY(QDir().mkpath(version + QStringLiteral("/scripts/addons")));
        break;
    // A plain file takes the name, so the folder scripts cannot be made. The braces give the QFile
    // a scope of its own, which closes it before the action runs.
    case Above::file_named_scripts: {
        QFile file(version + QStringLiteral("/scripts"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    }
}

} // namespace

void TestLinkActions::add_data()
{
    QTest::addColumn<Above>("above");
    QTest::addColumn<AtLinkPlace>("before");
    QTest::addColumn<AtLinkPlace>("after");

    QTest::newRow("no scripts folder")
        << Above::version_only << AtLinkPlace::nothing << AtLinkPlace::link_to_plugin;
    QTest::newRow("scripts without addons")
        << Above::scripts << AtLinkPlace::nothing << AtLinkPlace::link_to_plugin;
    QTest::newRow("scripts/addons in place")
        << Above::scripts_and_addons << AtLinkPlace::nothing << AtLinkPlace::link_to_plugin;
    QTest::newRow("a file named scripts")
        << Above::file_named_scripts << AtLinkPlace::nothing << AtLinkPlace::nothing;
    QTest::newRow("the link is there already")
        << Above::scripts_and_addons << AtLinkPlace::link_to_plugin << AtLinkPlace::link_to_plugin;
    // A link to some other folder is kept as it is, not turned towards the plugin.
    QTest::newRow("a link elsewhere is there")
        << Above::scripts_and_addons << AtLinkPlace::link_elsewhere << AtLinkPlace::link_elsewhere;
    QTest::newRow("a dangling link is there")
        << Above::scripts_and_addons << AtLinkPlace::dangling_link << AtLinkPlace::dangling_link;
    QTest::newRow("a real folder is there")
        << Above::scripts_and_addons << AtLinkPlace::empty_folder << AtLinkPlace::empty_folder;
    QTest::newRow("a file is there")
        << Above::scripts_and_addons << AtLinkPlace::file << AtLinkPlace::file;
}

void TestLinkActions::add()
{
    QFETCH(Above, above);
    QFETCH(AtLinkPlace, before);
    QFETCH(AtLinkPlace, after);
    prepare(above, version());
    put_at_link_place(before, link(), plugin());
    // Compared again below, as the kind of thing standing there would not show that a dangling
    // link had been given a new target.
    const QString link_target_before = link_target(link());

    StdoutCapture output;
    add_addon_link(blender(), plugin(), QStringLiteral("4.2"), link());

    QCOMPARE(at_link_place(link(), plugin()), after);
    // Both halves are needed: in the row where the link is there already, after is link_to_plugin
    // as well, though nothing was created.
    if (before == AtLinkPlace::nothing && after == AtLinkPlace::link_to_plugin) {
        QCOMPARE(output.lines(), QStringList{QStringLiteral("Symbolic link created: ") + link() +
                                             QStringLiteral(" -> ") + plugin()});
        if (junctions_forced())
            QVERIFY(QFileInfo(link()).isJunction());
        // Blender lists the add-on's files through the link.
        QCOMPARE(QDir(link()).entryList(QDir::Files), QStringList{QStringLiteral("__init__.py")});
    } else {
        // The same line is expected whatever holds the place, and also for the file named scripts,
        // which bars the way higher up.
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

// Brings about two real system errors, a forbidden write and a path that is too long, and expects
// the system's words after a fixed beginning. In both cases the version folder must end up empty,
// with no half-made scripts folder in it.
void TestLinkActions::add_fails_with_the_system_description()
{
    QFETCH(bool, read_only);
    const QFileDevice::Permissions writable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QString blender_path = blender();
    QString name = QStringLiteral("4.2");
    QString expected;
    if (read_only) {
        // Only the right to write is taken away; without the right to execute, the folder could
        // not even be entered.
        QVERIFY(QFile::setPermissions(version(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Tries out whether the permissions bind this user at all. The temporary file is deleted
        // as soon as the condition has been evaluated, so it is gone before the folder is used
        // further.
        if (QTemporaryFile(version() + QStringLiteral("/probe")).open()) {
            // QSKIP returns at once, so the permissions have to be put back before it.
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
        // Leaves room for the sums below, which take 200 from the limit.
        QVERIFY(*path_max > 400);
        // A version folder whose own path just fits, so that scripts inside it cannot.
        // Folders of 100 characters, so that the version name stays within the
        // system's limit for one name.
        while (blender_path.size() < *path_max - 200)
            blender_path += u'/' + QString(100, u'd');
        // Makes the version folder's path exactly 6 characters shorter than the limit. With a
        // limit of 4096, the loop stops at a length from 3896 to 3996, the name gets 193 to 93
        // characters, and the whole path has 4090. Adding "/scripts" brings it to 4098, which is
        // too long.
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
    // Lets cleanup() delete the tree again. After the long-path row it changes nothing that
    // matters, as version() was never locked there.
    QVERIFY(QFile::setPermissions(version(), writable));
}

// Whatever is not a link stays in place, and an empty list in the printed column means that not a
// word is said about it.
void TestLinkActions::remove_data()
{
    QTest::addColumn<AtLinkPlace>("before");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<AtLinkPlace>("after");

    const QStringList removed{QStringLiteral("Removed from 4.2")};
    QTest::newRow("a link") << AtLinkPlace::link_to_plugin << removed << AtLinkPlace::nothing;
    QTest::newRow("a dangling link")
        << AtLinkPlace::dangling_link << removed << AtLinkPlace::nothing;
    QTest::newRow("a real folder")
        << AtLinkPlace::empty_folder << QStringList() << AtLinkPlace::empty_folder;
    QTest::newRow("a real folder with a file")
        << AtLinkPlace::folder_with_a_file << QStringList() << AtLinkPlace::folder_with_a_file;
    QTest::newRow("a file") << AtLinkPlace::file << QStringList() << AtLinkPlace::file;
    QTest::newRow("nothing") << AtLinkPlace::nothing << QStringList() << AtLinkPlace::nothing;
}

void TestLinkActions::remove()
{
    QFETCH(AtLinkPlace, before);
    // The same for every row, so that only the thing at the link's place differs.
    prepare(Above::scripts_and_addons, version());
    put_at_link_place(before, link(), plugin());

    StdoutCapture output;
    remove_addon_link(QStringLiteral("4.2"), link());

    // QTEST compares with the named column of the current row, which is why printed and after are
    // not fetched above.
    QTEST(output.lines(), "printed");
    QTEST(at_link_place(link(), plugin()), "after");
    QVERIFY(plugin_intact());
}

QTEST_GUILESS_MAIN(TestLinkActions)
#include "tst_link_actions.moc"
