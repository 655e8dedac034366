#include "app/App.h"
#include "app/shared/NameButton.h"
#include "catalogue/FocusedEntryLine.h"
#include "support/StdoutCapture.h"
#include "support/TestServer.h"
#include "support/Widgets.h"
#include "support/WindowFixtures.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The window on a 1366x768 laptop screen (the offscreen platform's configured
// screen), with the realistic catalogue of docs/samples, 40 icon packs and 12
// Blender versions: the window stays inside the screen, every button can be
// scrolled to and pressed, nothing is squeezed, and the keyboard works.
class TestSmallScreen : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void every_button_can_be_reached_data();
    void every_button_can_be_reached();
    void home_is_as_small_as_ever_after_a_large_page();
    void nothing_is_squeezed_at_the_smallest_size();
    void a_very_long_name_is_elided();
    void a_page_opened_by_the_keyboard_focuses_its_first_button_data();
    void a_page_opened_by_the_keyboard_focuses_its_first_button();
    void the_keyboard_and_the_back_button();
    void focus_stays_on_the_version_after_an_action();
    void focus_stays_on_the_version_after_an_action_in_view();
    void every_name_reads_apart_data();
    void every_name_reads_apart();
    void the_description_fits_the_visible_width_data();
    void the_description_fits_the_visible_width();
    void tab_goes_from_back_to_the_first_entry();
    void back_is_as_wide_as_its_text();
    void the_keyboard_crosses_the_realistic_catalogue_data();
    void the_keyboard_crosses_the_realistic_catalogue();

private:
    // Serves a sample manifest of docs/samples under `path` and the files it names.
    void serve_sample(const QString& sample, const QString& path);
    // Both realistic manifests of docs/samples, where the pages fetch them.
    void serve_realistic_catalogue();
    QWidget* open_page(const QString& home_button);
    // The window's frame lies within the screen's free area.
    void check_inside_the_screen();

    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<OpenStandIn> open;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<App> window;
};

void TestSmallScreen::init()
{
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1366, 768));
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    const QString program = temp->path() + QStringLiteral("/program");
    QVERIFY(QDir().mkpath(program));
    // Twelve Blender versions, one of them linked already.
    const QString blender = temp->path() + QStringLiteral("/Blender");
    for (int major = 4; major <= 5; ++major)
        for (int minor = 0; minor < 6; ++minor)
            QVERIFY(QDir().mkpath(blender + QStringLiteral("/%1.%2").arg(major).arg(minor)));
    open = std::make_unique<OpenStandIn>(temp->path());
    server = std::make_unique<TestServer>();
    QVERIFY2(server->ready(), "the content server fixture is not running");
    AppEnvironment environment = catalogue_environment(*server, program, *open);
    environment.locations->blender_path = blender;
    environment.locations->plugin_path = temp->path() + QStringLiteral("/plugin");
    QVERIFY(QDir().mkpath(environment.locations->plugin_path));
    window = std::make_unique<App>(environment);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The first Home page too, from its first show.
    check_inside_the_screen();
}

void TestSmallScreen::cleanup()
{
    window.reset();
    server.reset();
    open.reset();
    temp.reset();
}

void TestSmallScreen::serve_sample(const QString& sample, const QString& path)
{
    QFile file(QStringLiteral(SAMPLES_FOLDER "/") + sample);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray manifest = file.readAll();
    server->serve(path, manifest);
}

void TestSmallScreen::serve_realistic_catalogue()
{
    serve_sample(QStringLiteral("realistic-profiles-manifest.json"),
                 QStringLiteral("/attachments/profiles/manifest.json"));
    serve_sample(QStringLiteral("realistic-icons-manifest.json"),
                 QStringLiteral("/attachments/icons/manifest.json"));
}

QWidget* TestSmallScreen::open_page(const QString& home_button)
{
    QPushButton* button = button_with_text(current_page(*window), home_button);
    if (!button)
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    return current_page(*window);
}

void TestSmallScreen::check_inside_the_screen()
{
    const QRect available = window->screen()->availableGeometry();
    QVERIFY2(available.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())));
}

void TestSmallScreen::every_button_can_be_reached_data()
{
    QTest::addColumn<QString>("home_button");
    QTest::addColumn<int>("buttons"); // besides "< Back"
    QTest::newRow("the realistic profiles") << QStringLiteral("Install Profiles") << 144;
    QTest::newRow("40 icon packs") << QStringLiteral("Install Icon Packs") << 40;
    QTest::newRow("12 Blender versions") << QStringLiteral("Link to Blender") << 12;
}

void TestSmallScreen::every_button_can_be_reached()
{
    QFETCH(QString, home_button);
    QFETCH(int, buttons);
    serve_realistic_catalogue();
    QWidget* page = open_page(home_button);
    QVERIFY(page);
    check_inside_the_screen();
    auto* scroll = page->findChild<QScrollArea*>();
    QVERIFY(scroll);

    QList<QPushButton*> listed;
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (scroll->widget()->isAncestorOf(button))
            listed << button;
    QCOMPARE(listed.size(), buttons);
    // Each one scrolled into view lies wholly inside the visible part.
    for (QPushButton* button : std::as_const(listed)) {
        scroll->ensureWidgetVisible(button, 0, 0);
        const QRect shown(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(text_of(button)));
    }
    // And the last one, far below the screen's edge at first, takes a click.
    QPushButton* last = listed.last();
    scroll->ensureWidgetVisible(last, 0, 0);
    const QString last_text = text_of(last);
    StdoutCapture output;
    QTest::mouseClick(last, Qt::LeftButton);
    QVERIFY2(!output.lines().isEmpty() || home_button == QLatin1String("Link to Blender"),
             qPrintable(last_text));
    if (home_button == QLatin1String("Link to Blender"))
        QVERIFY(button_with_text(
            current_page(*window),
            QString(last_text).replace(QStringLiteral("Add to "), QStringLiteral("Remove from "))));
    check_inside_the_screen();
}

void TestSmallScreen::home_is_as_small_as_ever_after_a_large_page()
{
    const QSize fresh = window->minimumSizeHint();
    serve_sample(QStringLiteral("realistic-profiles-manifest.json"),
                 QStringLiteral("/attachments/profiles/manifest.json"));
    QVERIFY(open_page(QStringLiteral("Install Profiles")));
    CLICK_BUTTON(*window, QStringLiteral("< Back"));
    QCOMPARE(window->minimumSizeHint(), fresh);
    window->resize(fresh);
    QCOMPARE(window->size(), fresh);
}

// At the window's smallest size every title, heading and label keeps its height:
// as tall as a label of its style holding one line, and a wrapped description
// as tall as its text needs at its width.
void TestSmallScreen::nothing_is_squeezed_at_the_smallest_size()
{
    serve_sample(QStringLiteral("realistic-profiles-manifest.json"),
                 QStringLiteral("/attachments/profiles/manifest.json"));
    QWidget* page = open_page(QStringLiteral("Install Profiles"));
    QVERIFY(page);
    window->resize(window->minimumSizeHint());
    QTest::qWait(50);
    page->layout()->activate();
    for (QLabel* label : page->findChildren<QLabel*>()) {
        QLabel one_line(QStringLiteral("Xg"), window.get());
        one_line.setObjectName(label->objectName());
        one_line.ensurePolished();
        const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                             : one_line.sizeHint().height();
        QVERIFY2(label->height() >= needed, qPrintable(QStringLiteral("%1: %2 < %3")
                                                           .arg(label->text().left(40))
                                                           .arg(label->height())
                                                           .arg(needed)));
    }
}

void TestSmallScreen::a_very_long_name_is_elided()
{
    const QString name = QString(5000, u'W');
    server->serve(
        QStringLiteral("/attachments/icons/manifest.json"),
        QJsonDocument(QJsonObject{{name, QStringLiteral("long.streamDeckIconPack")}}).toJson());
    QWidget* page = open_page(QStringLiteral("Install Icon Packs"));
    QVERIFY(page);
    check_inside_the_screen();
    QPushButton* button = button_with_text(page, name);
    QVERIFY(button);
    QVERIFY(button->width() < window->width());
    QCOMPARE(button->toolTip(), name);
    QCOMPARE(heard_name(button), name);
}

void TestSmallScreen::a_page_opened_by_the_keyboard_focuses_its_first_button_data()
{
    QTest::addColumn<QString>("home_button");
    QTest::newRow("Link to Blender") << QStringLiteral("Link to Blender");
    QTest::newRow("Install Profiles") << QStringLiteral("Install Profiles");
    QTest::newRow("Install Icon Packs") << QStringLiteral("Install Icon Packs");
}

// The focus lands on the page's first own button, not on "< Back": Return or
// Space pressed again acts on the page, and Shift+Tab goes back to "< Back".
void TestSmallScreen::a_page_opened_by_the_keyboard_focuses_its_first_button()
{
    QFETCH(QString, home_button);
    serve_realistic_catalogue();
    QWidget* home = current_page(*window);
    QPushButton* button = button_with_text(home, home_button);
    QVERIFY(button);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QWidget* page = current_page(*window);
    QVERIFY(page != home);

    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    QVERIFY(focused);
    QVERIFY(page->isAncestorOf(focused));
    QVERIFY2(text_of(focused) != QLatin1String("< Back"), qPrintable(text_of(focused)));
    QVERIFY(page->findChild<QScrollArea*>()->widget()->isAncestorOf(focused));
    QTest::keyClick(focused, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(text_of(QApplication::focusWidget()), QStringLiteral("< Back"));
}

void TestSmallScreen::the_keyboard_and_the_back_button()
{
    // Return on the focused Home button opens its page, as Space does.
    QPushButton* link = button_with_text(current_page(*window), QStringLiteral("Link to Blender"));
    QVERIFY(link);
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Return);
    QCOMPARE(text_of(current_page(*window)->findChildren<QLabel*>().value(0)),
             QStringLiteral("Link to Blender"));

    // Escape, the system's Back key and the mouse's back button lead home.
    const auto on_home = [this] {
        return button_with_text(current_page(*window), QStringLiteral("Install Profiles"));
    };
    QTest::keyClick(current_page(*window)->focusWidget() ? current_page(*window)->focusWidget()
                                                         : current_page(*window),
                    Qt::Key_Escape);
    QVERIFY(on_home());

    QTest::mouseClick(button_with_text(current_page(*window), QStringLiteral("Link to Blender")),
                      Qt::LeftButton);
    QVERIFY(!on_home());
    const QKeySequence back(QKeySequence::Back);
    QVERIFY(!back.isEmpty());
    QTest::keySequence(window.get(), back);
    QVERIFY(on_home());

    QTest::mouseClick(button_with_text(current_page(*window), QStringLiteral("Link to Blender")),
                      Qt::LeftButton);
    QVERIFY(!on_home());
    QWidget* page = current_page(*window);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), page->mapToGlobal(QPointF(5, 5)),
                      Qt::BackButton, Qt::BackButton, Qt::NoModifier);
    QApplication::sendEvent(page, &press);
    QVERIFY(on_home());
}

void TestSmallScreen::focus_stays_on_the_version_after_an_action()
{
    QVERIFY(open_page(QStringLiteral("Link to Blender")));
    QPushButton* add = button_with_text(current_page(*window), QStringLiteral("Add to 5.3"));
    QVERIFY(add);
    add->setFocus();
    StdoutCapture output;
    QTest::keyClick(add, Qt::Key_Enter);
    QPushButton* remove =
        button_with_text(current_page(*window), QStringLiteral("Remove from 5.3"));
    QVERIFY2(remove, qPrintable(output.lines().join(u'\n')));
    QCOMPARE(QApplication::focusWidget(), remove);
}

// A version far down the list keeps the focus after its action, and the rebuilt
// page shows it, not the top of the list.
void TestSmallScreen::focus_stays_on_the_version_after_an_action_in_view()
{
    window->resize(window->width(), 400);
    QVERIFY(open_page(QStringLiteral("Link to Blender")));
    QPushButton* add = button_with_text(current_page(*window), QStringLiteral("Add to 5.5"));
    QVERIFY(add);
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Enter);
    QWidget* page = current_page(*window);
    QPushButton* remove = button_with_text(page, QStringLiteral("Remove from 5.5"));
    QVERIFY(remove);
    QCOMPARE(QApplication::focusWidget(), remove);
    auto* scroll = page->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->viewport()->rect().contains(
        QRect(remove->mapTo(scroll->viewport(), QPoint(0, 0)), remove->size())));
}

void TestSmallScreen::every_name_reads_apart_data()
{
    QTest::addColumn<QString>("home_button");
    QTest::newRow("the realistic profiles") << QStringLiteral("Install Profiles");
    QTest::newRow("the realistic icon packs") << QStringLiteral("Install Icon Packs");
}

// On a 1366x768 laptop every different name of the realistic catalogue shows as
// a different text, wrapped over at most three lines within a button as tall
// as its lines.
void TestSmallScreen::every_name_reads_apart()
{
    QFETCH(QString, home_button);
    serve_realistic_catalogue();
    QWidget* page = open_page(home_button);
    QVERIFY(page);
    QTest::qWait(50);
    page->layout()->activate();
    // Each text shown, and the names shown as it: one name each.
    QHash<QString, QSet<QString>> names_shown_as;
    const QList<NameButton*> buttons = page->findChildren<NameButton*>();
    QVERIFY(buttons.size() > 30);
    for (const NameButton* button : buttons) {
        const QStringList lines = button->shown_lines();
        QVERIFY2(!lines.isEmpty() && lines.size() <= 3, qPrintable(heard_name(button)));
        QVERIFY2(button->height() >= button->heightForWidth(button->width()),
                 qPrintable(heard_name(button)));
        names_shown_as[lines.join(u'\n')] << heard_name(button);
    }
    for (auto shown = names_shown_as.cbegin(); shown != names_shown_as.cend(); ++shown)
        QVERIFY2(shown.value().size() == 1, qPrintable(QStringLiteral("\"%1\" shows %2 names")
                                                           .arg(shown.key())
                                                           .arg(shown.value().size())));
}

void TestSmallScreen::the_description_fits_the_visible_width_data()
{
    QTest::addColumn<QString>("home_button");
    QTest::addColumn<int>("width");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<bool>("scrolls_sideways");
    const QString profiles = QStringLiteral("Install Profiles");
    for (const int width : {320, 400, 500, 700})
        QTest::addRow("the realistic profiles, %d px", width)
            << profiles << width << Qt::LeftToRight << true;
    QTest::newRow("the realistic profiles, 400 px, right to left")
        << profiles << 400 << Qt::RightToLeft << true;
    QTest::newRow("the realistic icon packs, 320 px")
        << QStringLiteral("Install Icon Packs") << 320 << Qt::LeftToRight << false;
    QTest::newRow("12 Blender versions, 320 px")
        << QStringLiteral("Link to Blender") << 320 << Qt::LeftToRight << false;
}

// On a narrow window the profiles' columns scroll sideways; the description
// above them wraps to the part one sees and stays in it, its lines whole at
// either end, however far the columns are scrolled.
void TestSmallScreen::the_description_fits_the_visible_width()
{
    QFETCH(QString, home_button);
    QFETCH(int, width);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(bool, scrolls_sideways);
    QApplication::setLayoutDirection(direction);
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    serve_realistic_catalogue();
    QWidget* page = open_page(home_button);
    QVERIFY(page);
    window->resize(width, window->height());
    QTest::qWait(50);
    QCOMPARE(window->width(), width);
    page->layout()->activate();
    auto* scroll = page->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QCOMPARE(scroll->widget()->width() > scroll->viewport()->width(), scrolls_sideways);
    QLabel* description = nullptr;
    for (auto* label : page->findChildren<QLabel*>())
        if (label->wordWrap())
            description = label;
    QVERIFY(description);
    const auto check_whole = [&](const char* when) {
        const QRect shown(description->mapTo(scroll->viewport(), QPoint(0, 0)),
                          description->size());
        QVERIFY2(shown.left() >= 0 && shown.right() < scroll->viewport()->width(),
                 qPrintable(QStringLiteral("%1: %2 px at %3 in a view of %4 px")
                                .arg(QLatin1String(when))
                                .arg(shown.width())
                                .arg(shown.x())
                                .arg(scroll->viewport()->width())));
        QVERIFY2(description->heightForWidth(description->width()) == description->height(),
                 qPrintable(QStringLiteral("%1: %2 px tall, its lines need %3 at %4 px")
                                .arg(QLatin1String(when))
                                .arg(description->height())
                                .arg(description->heightForWidth(description->width()))
                                .arg(description->width())));
    };
    check_whole("as the page opens");
    if (QTest::currentTestFailed())
        return;

    // The scroll bar dragged to the row's far end, in either direction.
    QScrollBar* sideways = scroll->horizontalScrollBar();
    const int before = sideways->value();
    sideways->setValue(sideways->maximum());
    QCOMPARE(sideways->value() != before, scrolls_sideways);
    check_whole("with the columns scrolled");
}

// Tab from "< Back" reaches the page's first entry: the scroll area around the
// entries is no stop of its own.
void TestSmallScreen::tab_goes_from_back_to_the_first_entry()
{
    serve_sample(QStringLiteral("realistic-icons-manifest.json"),
                 QStringLiteral("/attachments/icons/manifest.json"));
    QWidget* page = open_page(QStringLiteral("Install Icon Packs"));
    QVERIFY(page);
    QPushButton* back = button_with_text(page, QStringLiteral("< Back"));
    QVERIFY(back);
    back->setFocus();
    QTest::keyClick(back, Qt::Key_Tab);
    QVERIFY(qobject_cast<NameButton*>(QApplication::focusWidget()));
    QCOMPARE(page->findChild<QScrollArea*>()->focusPolicy(), Qt::NoFocus);
}

// "< Back" is as wide as its text: a click well to its right leads nowhere.
void TestSmallScreen::back_is_as_wide_as_its_text()
{
    QWidget* page = open_page(QStringLiteral("Link to Blender"));
    QVERIFY(page);
    QPushButton* back = button_with_text(page, QStringLiteral("< Back"));
    QVERIFY(back);
    QVERIFY2(back->width() <= back->sizeHint().width(), qPrintable(QString::number(back->width())));
    QTest::mouseClick(page, Qt::LeftButton, {},
                      back->mapTo(page, QPoint(back->width() + 100, back->height() / 2)));
    QCOMPARE(current_page(*window), page);
}

void TestSmallScreen::the_keyboard_crosses_the_realistic_catalogue_data()
{
    QTest::addColumn<int>("width"); // 0: as the window opens; 1: as narrow as it goes
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("the window as it opens") << 0 << Qt::LeftToRight;
    QTest::newRow("the narrowest window") << 1 << Qt::LeftToRight;
    // The next column stands on the left, and the row scrolls that way.
    QTest::newRow("the narrowest window, right to left") << 1 << Qt::RightToLeft;
}

// The first Geometry Nodes profile, the sixth category, is five presses of
// Right from the first profile, not 119 of Tab; down its column every profile
// comes into view in turn, and the line at the foot names its category, device
// type and whole name, however elided its button.
void TestSmallScreen::the_keyboard_crosses_the_realistic_catalogue()
{
    QFETCH(int, width);
    QFETCH(Qt::LayoutDirection, direction);
    QApplication::setLayoutDirection(direction);
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    serve_sample(QStringLiteral("realistic-profiles-manifest.json"),
                 QStringLiteral("/attachments/profiles/manifest.json"));
    QWidget* page = open_page(QStringLiteral("Install Profiles"));
    QVERIFY(page);
    if (width > 0) {
        window->resize(width, window->height());
        QTest::qWait(50);
        QVERIFY2(window->width() < 360, qPrintable(QString::number(window->width())));
    }
    auto* scroll = page->findChild<QScrollArea*>();
    auto* line = page->findChild<FocusedEntryLine*>();
    QVERIFY(scroll && line);
    const auto in_view = [scroll](const QWidget* widget) {
        return scroll->viewport()->rect().contains(
            QRect(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size()));
    };

    const Qt::Key next = direction == Qt::LeftToRight ? Qt::Key_Right : Qt::Key_Left;
    for (int press = 0; press < 5; ++press)
        QTest::keyClick(QApplication::focusWidget(), next);
    auto* focused = qobject_cast<NameButton*>(QApplication::focusWidget());
    QVERIFY(focused);
    QCOMPARE(heard_description(focused), QStringLiteral("Geometry Nodes, Stream Deck"));
    QCOMPARE(heard_name(focused), QStringLiteral("اختصارات النمذجة السريعة للمحترفين"));

    // Geometry Nodes holds 25 profiles over four device types.
    QSet<QString> device_types;
    int elided = 0;
    for (int profile = 1; profile <= 25; ++profile) {
        QTRY_VERIFY2(in_view(focused), qPrintable(heard_name(focused)));
        QCOMPARE(line->text(),
                 heard_description(focused) + QStringLiteral(": ") + heard_name(focused));
        // Shown whole, over however many lines (a Japanese name wraps between
        // any two characters).
        QCOMPARE(line->shown_lines().join(QString()).remove(u' '),
                 QString(line->text()).remove(u' '));
        QVERIFY(heard_description(focused).startsWith(QStringLiteral("Geometry Nodes, ")));
        device_types << heard_description(focused);
        elided += focused->toolTip().isEmpty() ? 0 : 1;
        QTest::keyClick(focused, Qt::Key_Down);
        if (profile < 25)
            QVERIFY(QApplication::focusWidget() != focused);
        focused = qobject_cast<NameButton*>(QApplication::focusWidget());
        QVERIFY(focused);
    }
    QCOMPARE(device_types.size(), 4);
    QVERIFY2(elided > 10, qPrintable(QString::number(elided)));
    // The last one keeps the focus; Home goes back to the first profile of all.
    QTest::keyClick(focused, Qt::Key_Home);
    QCOMPARE(heard_description(QApplication::focusWidget()),
             QStringLiteral("Modeling, Stream Deck"));
    QTRY_VERIFY(in_view(QApplication::focusWidget()));
}

QTEST_MAIN(TestSmallScreen)
#include "tst_small_screen.moc"
