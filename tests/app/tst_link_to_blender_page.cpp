/*
 * Opens the page that lists one button per Blender version, clicks it as a user would and compares
 * three things: the lines printed, what lies at the link's place on disk, and the page shown
 * afterwards. Qt Test runs init() before and cleanup() after each test function and each data row,
 * so no test sees another's folders. A test first lays out the version folders, then builds the
 * App from environment() and opens the page, because the buttons reflect the disk as it was when
 * the page was built. Each click on a version button is expected to put a new page on the stack
 * instead of changing the old one.
 */
#include "app/App.h"
#include "support/AccessibleEvents.h"
#include "support/Links.h"
#include "support/StdoutCapture.h"
#include "support/Widgets.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

// Drives the Link to Blender page of a real App whose locations lie in a
// temporary folder: <temp>/Blender with version folders, <temp>/plugin.
class TestLinkToBlenderPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { apply_link_kind_of_this_run(); }
    void init();
    void cleanup();

    void lists_the_versions_below_the_description();
    void no_buttons_without_blender_data_data();
    void no_buttons_without_blender_data();
    void add_then_remove();
    void a_click_acts_on_the_values_of_its_page();
    void remove_leaves_a_real_folder_alone();
    void each_new_page_moves_the_focus_once();

private:
    // The path helpers read temp, so they work only between init() and cleanup().
    QString blender() const { return temp->path() + QStringLiteral("/Blender"); }
    QString plugin() const { return temp->path() + QStringLiteral("/plugin"); }
    // Only builds the path, nothing is created: link("4.2") is
    // <temp>/Blender/4.2/scripts/addons/vantorix_streamdeck_blender.
    QString link(const QString& version) const
    {
        return blender() + u'/' + version +
               QStringLiteral("/scripts/addons/vantorix_streamdeck_blender");
    }
    // The system is fixed to macOS, so the page under test does not depend on the computer that
    // runs the tests.
    AppEnvironment environment() const
    {
        return AppEnvironment{PlatformLocations{blender(), plugin(), QStringLiteral("/no/app")},
                              System::macos};
    }
    // Home page, then "Link to Blender".
    void open_link_page(App& app)
    {
        app.show();
        CLICK_BUTTON(app, QStringLiteral("Link to Blender"));
    }

    // Owns the folder on disk: replacing or resetting it deletes the folder with all its contents.
    std::unique_ptr<QTemporaryDir> temp;
};

void TestLinkToBlenderPage::init()
{
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    QVERIFY(QDir().mkpath(plugin()));
    QVERIFY(QDir().mkpath(blender()));
}

void TestLinkToBlenderPage::cleanup()
{
    // Each App is local to its test function, so it is already gone when the folder is deleted
    // here.
    temp.reset();
}

void TestLinkToBlenderPage::lists_the_versions_below_the_description()
{
    // The one folder that must get no button.
    QVERIFY(QDir().mkpath(blender() + QStringLiteral("/3.6")));
    // Quotes outside ASCII, spaces and an ampersand: Qt takes a single & in a button's text as a
    // shortcut mark, so an unescaped name would not show as it stands.
    QVERIFY(QDir().mkpath(blender() + QStringLiteral("/4.2 «beta» & co")));
    for (const char* version : {"4.0", "5.1", "9.9"})
        QVERIFY(QDir().mkpath(blender() + u'/' + QLatin1String(version)));
    // Read as text, "10.1" sorts before "3.6", so a page that compared names as text would drop it
    // along with 3.6.
    QVERIFY(QDir().mkpath(blender() + QStringLiteral("/10.1/scripts/addons")));
    put_at_link_place(AtLinkPlace::link_to_plugin, link(QStringLiteral("10.1")), plugin());

    App app(environment());
    open_link_page(app);
    const QList<QWidget*> widgets = widgets_in_reading_order(current_page(app));
    const QStringList texts = texts_of(widgets);

    QCOMPARE(texts.mid(0, 3),
             (QStringList{QStringLiteral("< Back"), QStringLiteral("Link to Blender"),
                          QStringLiteral("Add or remove a symbolic link between the Blender add-on "
                                         "folder and the Vantorix Blender plugin folder.")}));
    QCOMPARE(widgets[0]->objectName(), QStringLiteral("button_link"));
    QCOMPARE(widgets[1]->objectName(), QStringLiteral("label_large"));
    QVERIFY(qobject_cast<QLabel*>(widgets[2])->wordWrap());

    // The version buttons follow in the order the system lists the folders, not
    // sorted; names are shown as they stand.
    QStringList expected;
    // The order of a directory_iterator is unspecified, so the expected list is read from the same
    // folder and not written out. UTF-16 in both directions keeps the name with the « » intact.
    for (const auto& entry : std::filesystem::directory_iterator(blender().toStdU16String())) {
        const QString name = QString::fromStdU16String(entry.path().filename().u16string());
        if (name == QLatin1String("10.1"))
            expected << QStringLiteral("Remove from 10.1 (button_alert)");
        else if (name != QLatin1String("3.6"))
            expected << QStringLiteral("Add to ") + name + QStringLiteral(" (button_large)");
    }
    // Text and object name are joined, as in "Add to 4.0 (button_large)", so one comparison covers
    // label, style name and order.
    QStringList shown;
    for (const auto* widget : widgets.mid(3))
        shown << text_of(widget) + QStringLiteral(" (") + widget->objectName() + u')';
    QCOMPARE(shown, expected);
    // Six folders less 3.6. The fixed number also catches a listing that came up short in the loop
    // above.
    QCOMPARE(shown.size(), 5);
    // A screen reader hears each version button as it shows, its action included.
    for (QWidget* widget : widgets.mid(3)) {
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(heard);
        QCOMPARE(heard->text(QAccessible::Name), text_of(widget));
    }

    // The red of the alert button, as painted.
    const QWidget* remove = button_with_text(current_page(app), QStringLiteral("Remove from 10.1"));
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    const QImage window = app.grab().toImage();
    QCOMPARE(window.pixelColor(remove->mapTo(&app, QPoint(10, remove->height() / 2))).name(),
             QStringLiteral("#cc6670"));
}

void TestLinkToBlenderPage::no_buttons_without_blender_data_data()
{
    QTest::addColumn<bool>("supported_system");
    QTest::newRow("no Blender configuration") << true;
    QTest::newRow("unsupported system") << false;
}

void TestLinkToBlenderPage::no_buttons_without_blender_data()
{
    QFETCH(bool, supported_system);
    // init() made this folder. Without it, the first row has a configured path that leads nowhere,
    // while the second has no locations at all.
    QVERIFY(QDir(blender()).removeRecursively());
    AppEnvironment without = environment();
    if (!supported_system)
        without = AppEnvironment{std::nullopt, System::other};

    // Captures from before the App is built, so a line printed during construction would fail the
    // test too.
    StdoutCapture output;
    App app(without);
    open_link_page(app);
    // Back button, title and description, with no version button after them.
    QCOMPARE(texts_in_reading_order(current_page(app)).size(), 3);
    QVERIFY(output.lines().isEmpty());
}

void TestLinkToBlenderPage::add_then_remove()
{
    // No scripts/addons below it: adding the link has to create the missing folders as well.
    QVERIFY(QDir().mkpath(blender() + QStringLiteral("/4.2")));
    App app(environment());
    open_link_page(app);

    StdoutCapture output;
    CLICK_BUTTON(app, QStringLiteral("Add to 4.2"));
    QCOMPARE(output.lines(),
             QStringList{QStringLiteral("Symbolic link created: ") + link(QStringLiteral("4.2")) +
                         QStringLiteral(" -> ") + plugin()});
    QCOMPARE(at_link_place(link(QStringLiteral("4.2")), plugin()), AtLinkPlace::link_to_plugin);
    // Home, the link page and the page rebuilt after the click; the removal below makes it four.
    QCOMPARE(page_count(app), 3);
    QPushButton* remove = button_with_text(current_page(app), QStringLiteral("Remove from 4.2"));
    QVERIFY(remove);
    QCOMPARE(remove->objectName(), QStringLiteral("button_alert"));

    output.clear();
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(output.lines(), QStringList{QStringLiteral("Removed from 4.2")});
    QCOMPARE(at_link_place(link(QStringLiteral("4.2")), plugin()), AtLinkPlace::nothing);
    // Removing takes away the link, never the plugin folder it points to.
    QVERIFY(QFileInfo(plugin()).isDir());
    QCOMPARE(page_count(app), 4);
    QVERIFY(button_with_text(current_page(app), QStringLiteral("Add to 4.2")));
}

void TestLinkToBlenderPage::a_click_acts_on_the_values_of_its_page()
{
    QVERIFY(QDir().mkpath(blender() + QStringLiteral("/4.2/scripts/addons")));
    App app(environment());
    open_link_page(app);
    // Another program links the add-on after the page was built.
    put_at_link_place(AtLinkPlace::link_to_plugin, link(QStringLiteral("4.2")), plugin());

    StdoutCapture output;
    // The open page still offers "Add", although the link now exists. The click must report that
    // and lead to a page that offers "Remove".
    CLICK_BUTTON(app, QStringLiteral("Add to 4.2"));
    QCOMPARE(output.lines(), QStringList{QStringLiteral("Link already exists: 4.2")});
    QVERIFY(button_with_text(current_page(app), QStringLiteral("Remove from 4.2")));
}

void TestLinkToBlenderPage::remove_leaves_a_real_folder_alone()
{
    QVERIFY(QDir().mkpath(blender() + QStringLiteral("/4.2/scripts/addons")));
    // A real folder at the link's place also gets a "Remove" button, but the click must neither
    // delete it nor print anything.
    put_at_link_place(AtLinkPlace::folder_with_a_file, link(QStringLiteral("4.2")), plugin());
    App app(environment());
    open_link_page(app);

    StdoutCapture output;
    CLICK_BUTTON(app, QStringLiteral("Remove from 4.2"));
    QVERIFY(output.lines().isEmpty());
    QCOMPARE(at_link_place(link(QStringLiteral("4.2")), plugin()), AtLinkPlace::folder_with_a_file);
    QCOMPARE(page_count(app), 3);
    QVERIFY(button_with_text(current_page(app), QStringLiteral("Remove from 4.2")));
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here
// too.
QTEST_MAIN(TestLinkToBlenderPage)
#include "tst_link_to_blender_page.moc"

// A screen reader hears a new page by its title and follows the focus: each
// new page moves it once, to the button the keyboard starts on (after a link
// action, the same version's button on the rebuilt page).
void TestLinkToBlenderPage::each_new_page_moves_the_focus_once()
{
    for (const char* version : {"4.0", "4.1", "4.2"})
        QVERIFY(QDir().mkpath(blender() + u'/' + QLatin1String(version)));
    App app(environment());
    app.show();
    // Active, not just exposed: Qt gives widgets the focus only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&app));
    AccessibleEvents events;
    struct Step {
        QString press;         // empty: the last version's button, with others before it
        QString focused_after; // empty: the first button below the page's header
        QString title;
    };
    // The steps depend on their order: Home to the link page, "Add" on its last version, then back
    // to a new Home page.
    const QList<Step> steps = {
        {QStringLiteral("Link to Blender"), QString(), QStringLiteral("Link to Blender")},
        {QString(), QStringLiteral("Remove from "), QStringLiteral("Link to Blender")},
        {QStringLiteral("< Back"), QStringLiteral("Link to Blender"),
         QStringLiteral("Vantorix Blender Components")},
    };
    QString last_version;
    for (const Step& step : steps) {
        QString press = step.press;
        if (press.isEmpty()) {
            const QList<QWidget*> widgets = widgets_in_reading_order(current_page(app));
            // Which version comes last depends on the folder order, so it is read from the page.
            // "Add to " has 7 characters: "Add to 4.1" leaves "4.1".
            press = text_of(widgets.constLast());
            QVERIFY(press.startsWith(QStringLiteral("Add to ")));
            last_version = press.mid(7);
        }
        QWidget* before = current_page(app);
        events.clear();
        CLICK_BUTTON(app, press);
        QWidget* page = current_page(app);
        QVERIFY(page != before);
        QList<QObject*> focused_on_page;
        // Focus events on other widgets, such as the button just pressed on the old page, do not
        // count.
        for (QObject* focused : events.focused())
            if (page->isAncestorOf(qobject_cast<QWidget*>(focused)))
                focused_on_page << focused;
        QCOMPARE(focused_on_page.size(), 1);
        QString expected = step.focused_after;
        // Index 3 follows the header's three widgets: back button, title and description.
        if (expected.isEmpty())
            expected = text_of(widgets_in_reading_order(page).value(3));
        else if (expected == QLatin1String("Remove from "))
            expected += last_version;
        QCOMPARE(text_of(qobject_cast<QWidget*>(focused_on_page.constFirst())), expected);
        QCOMPARE(QAccessible::queryAccessibleInterface(page)->text(QAccessible::Name), step.title);
    }
}
