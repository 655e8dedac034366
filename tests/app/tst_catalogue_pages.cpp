#include "app/App.h"
#include "app/shared/HeadingLabel.h"
#include "app/shared/NameButton.h"
#include "catalogue/DownloadProgress.h"
#include "catalogue/FileUrl.h"
#include "catalogue/FocusedEntryLine.h"
#include "support/AccessibleEvents.h"
#include "support/StdoutCapture.h"
#include "support/TestServer.h"
#include "support/Widgets.h"
#include "support/WindowFixtures.h"

#include <QAccessible>
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QAccessibleAttributesInterface>
#endif
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

// The Install Profiles and Install Icons Pack pages, reached from the Home page
// of a real App that fetches from the HTTPS test server.
class TestCataloguePages : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void profiles_stand_in_category_columns();
    void profile_names_as_they_stand_and_bound_to_their_own_files();
    void icon_packs_one_large_button_each();
    void icons_title_is_plain();
    void no_data_shows_header_and_description_only_data();
    void no_data_shows_header_and_description_only();
    void each_visit_fetches_anew_data();
    void each_visit_fetches_anew();
    void a_download_shows_its_progress_at_the_foot_of_the_page();
    void a_failed_download_is_told_data();
    void a_failed_download_is_told();
    void an_accessibility_press_during_a_fetch_does_nothing_data();
    void an_accessibility_press_during_a_fetch_does_nothing();
    void an_accessibility_press_during_a_download_does_nothing();
    void a_page_shows_at_most_10000_entries();
    void a_page_of_empty_categories_is_bounded_too();
    void what_a_screen_reader_hears();
    void arrow_keys_cross_the_catalogue_data();
    void arrow_keys_cross_the_catalogue();
    void the_focused_entry_is_named_in_full_at_the_foot();
    void headings_stand_at_the_start_of_the_page_direction_data();
    void headings_stand_at_the_start_of_the_page_direction();

private:
    // Presses a Home page button, going back to a new Home page first if need
    // be; the page it opens, or null.
    QWidget* visit(const QString& home_button);
    QString saved(const QString& name) const
    {
        return QDir::toNativeSeparators(temp->path() + QStringLiteral("/program/") + name);
    }

    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<OpenStandIn> open;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<App> window;
};

const QString profiles_manifest = QStringLiteral("/attachments/profiles/manifest.json");
const QString icons_manifest = QStringLiteral("/attachments/icons/manifest.json");
const QString profiles_description =
    QStringLiteral("Install profiles that are compatible with the Vantorix Blender plugin. After "
                   "the profile is downloaded, the installation process for the Stream Deck app "
                   "profile will begin automatically.");
const QString icons_description =
    QStringLiteral("After the Icons Pack is downloaded, the installation process for the Stream "
                   "Deck app icons will begin automatically. The Icons Pack will be saved in the "
                   "Downloads folder.");

// A second from now, presses `button` as a screen reader or voice control
// does, through its accessible action, whatever the program is doing then.
void press_accessibly_in_a_second(QPushButton* button, bool& pressed)
{
    QTimer::singleShot(1000, button, [button, &pressed] {
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(button);
        QVERIFY(heard && heard->actionInterface());
        heard->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        pressed = true;
    });
}

void TestCataloguePages::init()
{
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    QVERIFY(QDir().mkpath(temp->path() + QStringLiteral("/program")));
    open = std::make_unique<OpenStandIn>(temp->path());
    server = std::make_unique<TestServer>();
    QVERIFY2(server->ready(), "the content server fixture is not running");
    AppEnvironment environment =
        catalogue_environment(*server, temp->path() + QStringLiteral("/program"), *open);
    // Downloads here trickle in; no test here waits for a stall.
    environment.catalogue.transfer.limits.stall_time = trickle_stall_limit;
    window = std::make_unique<App>(environment);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestCataloguePages::cleanup()
{
    window.reset();
    server.reset();
    open.reset();
    temp.reset();
}

QWidget* TestCataloguePages::visit(const QString& home_button)
{
    QPushButton* button = button_with_text(current_page(*window), home_button);
    if (!button) {
        QPushButton* back = button_with_text(current_page(*window), QStringLiteral("< Back"));
        if (back)
            QTest::mouseClick(back, Qt::LeftButton);
        button = button_with_text(current_page(*window), home_button);
    }
    if (!button)
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    return current_page(*window);
}

void TestCataloguePages::profiles_stand_in_category_columns()
{
    server->serve(profiles_manifest, R"({
        "Modeling": {"Stream Deck XL": {"Edit": "edit.streamDeckProfile", "Sculpt": "sculpt.streamDeckProfile"},
                     "Stream Deck +": {"Dial": "dial.streamDeckProfile"}},
        "Animation": {},
        "Render": {"Mini": {}}
    })");
    QWidget* page = visit(QStringLiteral("Install Profiles"));
    QVERIFY(page);

    const QList<QWidget*> widgets = widgets_in_reading_order(page);
    const QStringList texts = texts_of(widgets);
    QCOMPARE(texts.mid(0, 3),
             (QStringList{QStringLiteral("< Back"), QStringLiteral("Install Profiles"),
                          profiles_description}));

    // Reading order puts the three headings side by side first, then down the columns.
    QCOMPARE(texts.mid(3, 3), (QStringList{QStringLiteral("Modeling"), QStringLiteral("Animation"),
                                           QStringLiteral("Render")}));
    const QWidget* modeling = widgets[3];
    const QWidget* animation = widgets[4];
    const QWidget* render = widgets[5];
    for (const QWidget* heading : {modeling, animation, render})
        QCOMPARE(heading->objectName(), QStringLiteral("label_large"));
    // Where each widget stands on the page, whatever holds it.
    const auto on_page = [page](const QWidget* widget) { return widget->mapTo(page, QPoint()); };
    QCOMPARE(on_page(modeling).y(), on_page(animation).y());
    QVERIFY(on_page(modeling).x() < on_page(animation).x() &&
            on_page(animation).x() < on_page(render).x());
    QVERIFY(qAbs(modeling->width() - animation->width()) <= 1);
    QVERIFY(qAbs(animation->width() - render->width()) <= 1);

    // Each column, top to bottom: its device types with their buttons beneath them.
    const auto column_of = [&](const QWidget* heading) {
        QStringList column;
        for (const auto* widget : widgets.mid(6))
            if (on_page(widget).x() == on_page(heading).x())
                column << text_of(widget) + (widget->objectName().isEmpty()
                                                 ? QString()
                                                 : u' ' + widget->objectName());
        return column;
    };
    QCOMPARE(column_of(modeling),
             (QStringList{QStringLiteral("Stream Deck XL"), QStringLiteral("Edit"),
                          QStringLiteral("Sculpt"), QStringLiteral("Stream Deck +"),
                          QStringLiteral("Dial")}));
    QVERIFY(column_of(animation).isEmpty());
    QCOMPARE(column_of(render), QStringList{QStringLiteral("Mini")});

    // Profile buttons are plain, fill their column's width, and are one line high.
    QPushButton* edit = button_with_text(page, QStringLiteral("Edit"));
    QCOMPARE(edit->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(edit->height(), QPushButton(QStringLiteral("Edit"), page).sizeHint().height());
    QVERIFY(edit->width() >= modeling->width() - 8);

    // A press saves the profile, says so, then hands it over.
    server->serve(QStringLiteral("/attachments/profiles/sculpt.streamDeckProfile"), "sculpt bytes");
    StdoutCapture output;
    CLICK_BUTTON(*window, QStringLiteral("Sculpt"));
    QCOMPARE(output.lines(),
             QStringList{QStringLiteral("File successfully downloaded and saved as ") +
                         saved(QStringLiteral("sculpt.streamDeckProfile"))});
    QCOMPARE(open->calls(),
             (QStringList{opened(test_stream_deck_app),
                          opened(saved(QStringLiteral("sculpt.streamDeckProfile")))}));
    QCOMPARE(current_page(*window), page); // the page stays as it was
}

void TestCataloguePages::profile_names_as_they_stand_and_bound_to_their_own_files()
{
    server->serve(profiles_manifest, R"({
        "<b>Ünïcode</b> & co": {"Mini": {"Same": "mini/Same.streamDeckProfile", "R&D 100% ✓": "r d.streamDeckProfile"},
                                "XL": {"Same": "xl/Same.streamDeckProfile"}}
    })");
    QWidget* page = visit(QStringLiteral("Install Profiles"));
    QVERIFY(page);
    const QStringList texts = texts_in_reading_order(page);
    QVERIFY2(texts.contains(QStringLiteral("<b>Ünïcode</b> & co")), qPrintable(texts.join(u'|')));
    QVERIFY(texts.contains(QStringLiteral("R&D 100% ✓")));

    // Two buttons named alike, each fetching its own file.
    server->serve(QStringLiteral("/attachments/profiles/mini/Same.streamDeckProfile"), "mini");
    server->serve(QStringLiteral("/attachments/profiles/xl/Same.streamDeckProfile"), "xl");
    server->serve(QStringLiteral("/attachments/profiles/r%20d.streamDeckProfile"), "rd");
    QList<QPushButton*> same;
    for (auto* widget : widgets_in_reading_order(page))
        if (text_of(widget) == QLatin1String("Same"))
            same << qobject_cast<QPushButton*>(widget);
    QCOMPARE(same.size(), 2);
    QFile saved_file(saved(QStringLiteral("Same.streamDeckProfile")));
    for (const char* content : {"mini", "xl"}) {
        QTest::mouseClick(same.takeFirst(), Qt::LeftButton);
        QVERIFY(saved_file.open(QIODevice::ReadOnly));
        QCOMPARE(saved_file.readAll(), QByteArray(content));
        saved_file.close();
    }
    CLICK_BUTTON(*window, QStringLiteral("R&D 100% ✓"));
    QVERIFY(QFile::exists(saved(QStringLiteral("r d.streamDeckProfile"))));

    QStringList fetched;
    for (const auto& request : server->requests())
        fetched << request.path;
    QCOMPARE(fetched,
             (QStringList{profiles_manifest,
                          QStringLiteral("/attachments/profiles/mini/Same.streamDeckProfile"),
                          QStringLiteral("/attachments/profiles/xl/Same.streamDeckProfile"),
                          QStringLiteral("/attachments/profiles/r%20d.streamDeckProfile")}));
}

void TestCataloguePages::icon_packs_one_large_button_each()
{
    server->serve(
        icons_manifest,
        R"({"Dark & Light": "packs/dark.streamDeckIconPack", "Blender Pro": "pro.streamDeckIconPack"})");
    QWidget* page = visit(QStringLiteral("Install Icon Packs"));
    QVERIFY(page);

    const QList<QWidget*> widgets = widgets_in_reading_order(page);
    const QStringList texts = texts_of(widgets);
    QCOMPARE(texts, (QStringList{QStringLiteral("< Back"), QStringLiteral("Install Icons Pack"),
                                 icons_description, QStringLiteral("Dark & Light"),
                                 QStringLiteral("Blender Pro")}));
    QCOMPARE(widgets[3]->objectName(), QStringLiteral("button_large"));
    QCOMPARE(widgets[4]->objectName(), QStringLiteral("button_large"));

    server->serve(QStringLiteral("/attachments/icons/packs/dark.streamDeckIconPack"), "dark");
    StdoutCapture output;
    CLICK_BUTTON(*window, QStringLiteral("Dark & Light"));
    // Saved in the program folder, whatever the description says of Downloads.
    const QString file = saved(QStringLiteral("dark.streamDeckIconPack"));
    QCOMPARE(output.lines(),
             QStringList{QStringLiteral("File successfully downloaded and saved as ") + file});
    QCOMPARE(open->calls(), (QStringList{opened(test_stream_deck_app), opened(file)}));
}

void TestCataloguePages::icons_title_is_plain()
{
    server->serve(icons_manifest, "{}");
    server->serve(profiles_manifest, "{}");
    const auto title_of = [this](const QString& home_button) {
        QWidget* page = visit(home_button);
        return page ? widgets_in_reading_order(page).value(1) : nullptr;
    };
    QWidget* icons_title = title_of(QStringLiteral("Install Icon Packs"));
    QVERIFY(icons_title);
    QVERIFY(icons_title->objectName().isEmpty());
    QCOMPARE(icons_title->font().pixelSize(), 14);
    const QImage icons_picture = window->grab().toImage();
    QCOMPARE(icons_picture
                 .pixelColor(icons_title->mapTo(
                     window.get(), QPoint(icons_title->width() / 2, icons_title->height() - 3)))
                 .name(),
             QStringLiteral("#3f3f3f"));

    QWidget* profiles_title = title_of(QStringLiteral("Install Profiles"));
    QVERIFY(profiles_title);
    QCOMPARE(profiles_title->font().pixelSize(), 16);
    QVERIFY(icons_title->height() < profiles_title->height());
}

void TestCataloguePages::no_data_shows_header_and_description_only_data()
{
    QTest::addColumn<QString>("home_button");
    QTest::addColumn<QString>("manifest");
    QTest::addColumn<TestServer::Answer>("answer");
    QTest::addColumn<QString>("printed");

    using Answer = TestServer::Answer;
    const QString retrieve =
        QStringLiteral("Failed to retrieve the file. Error: 500 Internal Server Error");
    const QString decode = QStringLiteral("Failed to decode JSON from the response.");
    QTest::newRow("profiles, error status")
        << QStringLiteral("Install Profiles") << profiles_manifest << Answer(500, "{}") << retrieve;
    QTest::newRow("profiles, not JSON") << QStringLiteral("Install Profiles") << profiles_manifest
                                        << Answer(200, "<html></html>") << decode;
    QTest::newRow("profiles, empty object") << QStringLiteral("Install Profiles")
                                            << profiles_manifest << Answer(200, "{}") << QString();
    QTest::newRow("icons, error status")
        << QStringLiteral("Install Icon Packs") << icons_manifest << Answer(500, "{}") << retrieve;
    QTest::newRow("icons, not JSON") << QStringLiteral("Install Icon Packs") << icons_manifest
                                     << Answer(200, "Not JSON") << decode;
    QTest::newRow("icons, empty object")
        << QStringLiteral("Install Icon Packs") << icons_manifest << Answer(200, "{}") << QString();
}

void TestCataloguePages::no_data_shows_header_and_description_only()
{
    QFETCH(QString, home_button);
    QFETCH(QString, manifest);
    QFETCH(TestServer::Answer, answer);
    QFETCH(QString, printed);
    server->serve(manifest, answer);

    StdoutCapture output;
    QWidget* page = visit(home_button);
    QVERIFY(page);
    QCOMPARE(texts_in_reading_order(page).size(), 3);
    QCOMPARE(output.lines(), printed.isEmpty() ? QStringList() : QStringList{printed});

    // The program goes on: back to a new Home page.
    CLICK_BUTTON(*window, QStringLiteral("< Back"));
    QCOMPARE(page_count(*window), 3);
    QCOMPARE(texts_in_reading_order(current_page(*window)).value(0), window->windowTitle());
}

void TestCataloguePages::each_visit_fetches_anew_data()
{
    QTest::addColumn<QString>("home_button");
    QTest::addColumn<QString>("manifest");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("changed_entry");

    QTest::newRow("profiles")
        << QStringLiteral("Install Profiles") << profiles_manifest
        << QByteArray(R"({"Modeling": {"XL": {"Edit": "e.streamDeckProfile"}}})")
        << QByteArray(
               R"({"Modeling": {"XL": {"Edit": "e.streamDeckProfile", "New": "n.streamDeckProfile"}}})")
        << QStringLiteral("New");
    QTest::newRow("icons")
        << QStringLiteral("Install Icon Packs") << icons_manifest
        << QByteArray(R"({"Dark": "d.streamDeckIconPack"})")
        << QByteArray(R"({"Dark": "d.streamDeckIconPack", "New": "n.streamDeckIconPack"})")
        << QStringLiteral("New");
}

void TestCataloguePages::each_visit_fetches_anew()
{
    QFETCH(QString, home_button);
    QFETCH(QString, manifest);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, changed_entry);

    server->serve(manifest, first);
    QWidget* first_page = visit(home_button);
    QVERIFY(first_page);
    QVERIFY(!button_with_text(first_page, changed_entry));

    server->serve(manifest, second);
    QWidget* second_page = visit(home_button);
    QVERIFY(second_page && second_page != first_page);
    QVERIFY(button_with_text(second_page, changed_entry));
    QCOMPARE(server->requests().size(), 2);
}

void TestCataloguePages::a_download_shows_its_progress_at_the_foot_of_the_page()
{
    server->serve(icons_manifest, R"({"Slow Pack": "Slow Pack.streamDeckIconPack"})");
    // Eight pieces, 0.4 s apart.
    server->serve(QStringLiteral("/attachments/icons/Slow%20Pack.streamDeckIconPack"),
                  TestServer::Answer(200, QByteArray(64 * 1024, 'p'), TestServer::Mode::trickle));
    QWidget* page = visit(QStringLiteral("Install Icon Packs"));
    QVERIFY(page);
    auto* bar = page->findChild<DownloadProgress*>();
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());
    AccessibleEvents events;

    struct Seen {
        bool visible = false;
        QString text;
        int value = 0;
        int maximum = 0;
        int top = 0;
        QString heard_name;
        double heard_value = -1;
    };
    std::optional<Seen> during;
    QPushButton* pack = button_with_text(page, QStringLiteral("Slow Pack"));
    QVERIFY(pack);
    // The pointer rests on the pack as it is clicked; while the download runs
    // its hover highlight is gone.
    pack->setAttribute(Qt::WA_UnderMouse, true);
    bool hovered_during = true;
    QTimer::singleShot(2000, page, [&] {
        page->layout()->activate();
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(bar);
        during = Seen{bar->isVisible(),
                      bar->shown_line(),
                      bar->value(),
                      bar->maximum(),
                      bar->mapTo(page, QPoint(0, 0)).y(),
                      heard->text(QAccessible::Name),
                      heard->valueInterface()->currentValue().toDouble()};
        hovered_during = pack->underMouse();
    });
    // What the bar shows through the hand-off, looked at every few milliseconds.
    QStringList shown_later;
    QTimer look;
    connect(&look, &QTimer::timeout, page, [&] {
        if (bar->isVisible() && shown_later.value(shown_later.size() - 1) != bar->shown_line())
            shown_later << bar->shown_line();
    });
    look.start(5);
    StdoutCapture output;
    pack->click();
    look.stop();
    // The end is shown as the download's work returns.
    shown_later << bar->shown_line();
    QVERIFY(!hovered_during);

    QVERIFY(during);
    QVERIFY(during->visible);
    // The pack's name as its button shows it (its file's name adds nothing),
    // and the bytes so far against the total.
    QVERIFY2(during->text.startsWith(QStringLiteral("Downloading Slow Pack: ")) &&
                 during->text.contains(QStringLiteral(" of 64")),
             qPrintable(during->text));
    // In percent of the whole, as a screen reader hears it, by the pack's name.
    QCOMPARE(during->maximum, 100);
    QVERIFY2(during->value > 0 && during->value < 100, qPrintable(QString::number(during->value)));
    QCOMPARE(during->heard_name, QStringLiteral("Slow Pack"));
    QCOMPARE(during->heard_value, double(during->value));
    // The bar stays through the hand-off, saying so, then says how it ended.
    QCOMPARE(shown_later.mid(shown_later.size() - 2),
             (QStringList{QStringLiteral("Opening Slow Pack in the Stream Deck app\u2026"),
                          QStringLiteral("Saved Slow Pack and handed to the Stream Deck app")}));
    // Below everything else on the page.
    QVERIFY(during->top >= pack->mapTo(page, QPoint(0, pack->height())).y());
    // Heard once by its name, and at each change of stage, the end while the
    // bar still shows; the name was not told again with each piece received.
    QCOMPARE(events.texts(bar, QAccessible::NameChanged), QStringList{QStringLiteral("Slow Pack")});
    QCOMPARE(events.texts(bar, QAccessible::DescriptionChanged),
             (QStringList{QStringLiteral("Downloading"),
                          QStringLiteral("Saved, opening in the Stream Deck app"),
                          QStringLiteral("Saved and handed to the Stream Deck app")}));
    QVERIFY(events.of(bar, QAccessible::DescriptionChanged).constLast().object_visible);

    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), DownloadProgress::end_shown_ms + 2000);
    QCOMPARE(output.lines().value(0), QStringLiteral("File successfully downloaded and saved as ") +
                                          saved(QStringLiteral("Slow Pack.streamDeckIconPack")));
}

void TestCataloguePages::a_failed_download_is_told_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status"); // the server's answer; 0: never asked
    QTest::newRow("refused before it began: not a Stream Deck file")
        << QStringLiteral("Bad Pack.exe") << 0;
    QTest::newRow("the server has no such file")
        << QStringLiteral("Gone.streamDeckIconPack") << 404;
}

// Whether it fails on the server or is refused before it begins, the pack's
// download is told to have failed, by the pack's name, on the bar and to a
// screen reader, while the bar shows.
void TestCataloguePages::a_failed_download_is_told()
{
    QFETCH(QString, file);
    QFETCH(int, status);
    server->serve(icons_manifest, QStringLiteral(R"({"Broken Pack": "%1"})").arg(file).toUtf8());
    if (status != 0)
        server->serve(QStringLiteral("/attachments/icons/") +
                          QString(file).replace(u' ', QStringLiteral("%20")),
                      TestServer::Answer(status, QByteArrayLiteral("no")));
    QWidget* page = visit(QStringLiteral("Install Icon Packs"));
    QVERIFY(page);
    auto* bar = page->findChild<DownloadProgress*>();
    QVERIFY(bar);
    AccessibleEvents events;
    StdoutCapture output;
    CLICK_BUTTON(*window, QStringLiteral("Broken Pack"));
    QVERIFY2(output.lines().value(0).startsWith(QStringLiteral("Failed to download the file.")),
             qPrintable(output.lines().join(u'\n')));
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->shown_line(), QStringLiteral("Could not download Broken Pack (") + file + u')');
    const QList<AccessibleEvents::Heard> told = events.of(bar, QAccessible::DescriptionChanged);
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.constLast().text, QStringLiteral("Download failed"));
    QVERIFY(told.constLast().object_visible);
    QCOMPARE(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name),
             QStringLiteral("Broken Pack (") + file + u')');
}

// A screen reader's or voice control's "press" is no mouse or key event, so the
// wait does not drop it: pressed on another pack during a download, it must
// start nothing, and the first download must end as it would have.
void TestCataloguePages::an_accessibility_press_during_a_fetch_does_nothing_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("Install Profiles, then Install Icon Packs")
        << QStringLiteral("Install Profiles") << QStringLiteral("Install Icon Packs");
    QTest::newRow("Install Icon Packs, then Install Profiles")
        << QStringLiteral("Install Icon Packs") << QStringLiteral("Install Profiles");
    QTest::newRow("Install Icon Packs, then Link to Blender")
        << QStringLiteral("Install Icon Packs") << QStringLiteral("Link to Blender");
}

// A screen reader, voice control or a timer presses another Home button while
// a manifest trickles in: nothing starts; the first page comes up alone.
void TestCataloguePages::an_accessibility_press_during_a_fetch_does_nothing()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QByteArray profiles = R"({"Modeling": {"Mini": {"Edit": "edit.streamDeckProfile"}}})";
    const QByteArray icons = R"({"Pack": "Pack.streamDeckIconPack"})";
    server->serve(profiles_manifest, TestServer::Answer(200, profiles,
                                                        first == QLatin1String("Install Profiles")
                                                            ? TestServer::Mode::trickle
                                                            : TestServer::Mode::normal));
    server->serve(icons_manifest, TestServer::Answer(200, icons,
                                                     first == QLatin1String("Install Icon Packs")
                                                         ? TestServer::Mode::trickle
                                                         : TestServer::Mode::normal));
    QWidget* home = current_page(*window);
    QPushButton* other = button_with_text(home, second);
    QVERIFY(other);

    bool pressed = false;
    press_accessibly_in_a_second(other, pressed);
    StdoutCapture output;
    CLICK_BUTTON(*window, first);
    // The press's own click comes a moment after it (an animated click): let it.
    QTest::qWait(500);

    QVERIFY(pressed);
    QVERIFY(output.lines().isEmpty());
    QCOMPARE(server->requests().size(), 1);
    const QStringList texts = texts_in_reading_order(current_page(*window));
    QCOMPARE(texts.value(1), first == QLatin1String("Install Profiles")
                                 ? QStringLiteral("Install Profiles")
                                 : QStringLiteral("Install Icons Pack"));
}

void TestCataloguePages::an_accessibility_press_during_a_download_does_nothing()
{
    server->serve(icons_manifest, R"({"Slow Pack": "Slow Pack.streamDeckIconPack",
                                     "Other Pack": "Other Pack.streamDeckIconPack"})");
    server->serve(QStringLiteral("/attachments/icons/Slow%20Pack.streamDeckIconPack"),
                  TestServer::Answer(200, QByteArray(8 * 1024, 's'), TestServer::Mode::trickle));
    server->serve(QStringLiteral("/attachments/icons/Other%20Pack.streamDeckIconPack"),
                  "other pack");
    QWidget* page = visit(QStringLiteral("Install Icon Packs"));
    QVERIFY(page);
    QPushButton* other = button_with_text(page, QStringLiteral("Other Pack"));
    QVERIFY(other);

    bool pressed = false;
    press_accessibly_in_a_second(other, pressed);
    // Should the press start a download inside the first one's wait, the first
    // would never hear of its end: the window's close ends that wait.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, window.get(), [this] { window->close(); });
    watchdog.start(20000);
    StdoutCapture output;
    QElapsedTimer clock;
    clock.start();
    CLICK_BUTTON(*window, QStringLiteral("Slow Pack"));
    const qint64 elapsed = clock.elapsed();
    watchdog.stop();
    // The press's own click comes a moment after it (an animated click): let it.
    QTest::qWait(500);

    QVERIFY(pressed);
    QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
    QCOMPARE(output.lines(),
             QStringList{QStringLiteral("File successfully downloaded and saved as ") +
                         saved(QStringLiteral("Slow Pack.streamDeckIconPack"))});
    QFile file(saved(QStringLiteral("Slow Pack.streamDeckIconPack")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(8 * 1024, 's'));
    QStringList asked;
    for (const auto& request : server->requests())
        asked << request.path;
    QVERIFY2(!asked.contains(QStringLiteral("/attachments/icons/Other%20Pack.streamDeckIconPack")),
             qPrintable(asked.join(u' ')));
    QCOMPARE(open->calls().size(), 2);
}

// The largest manifest allowed names about 93,000 packs: a page shows the
// first 10,000 in manifest order and says so once.
void TestCataloguePages::a_page_shows_at_most_10000_entries()
{
    server->serve(icons_manifest, many_icon_packs(10005));

    StdoutCapture output;
    QWidget* page = visit(QStringLiteral("Install Icon Packs"));
    QVERIFY(page);
    QCOMPARE(output.lines(),
             QStringList{QStringLiteral("Only the first 10000 of 10005 entries are shown.")});
    QStringList packs;
    QHash<QWidget*, int> packs_under;
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (text_of(button).startsWith(QLatin1String("Pack "))) {
            packs << text_of(button);
            ++packs_under[button->parentWidget()];
        }
    QCOMPARE(packs.size(), 10000);
    QCOMPARE(packs.first(), QStringLiteral("Pack 1"));
    QCOMPARE(packs.last(), QStringLiteral("Pack 10000"));
    // A few dozen buttons under each parent, so that the first paint takes
    // time in step with their number, not with its square.
    const int most_under_one = *std::max_element(packs_under.cbegin(), packs_under.cend());
    QVERIFY2(most_under_one <= 100, qPrintable(QString::number(most_under_one)));

    // The keyboard walks them in the same order, each one brought into view,
    // across the page's inner groups of buttons.
    auto* scroll = page->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QCOMPARE(text_of(QApplication::focusWidget()), QStringLiteral("Pack 1"));
    for (int pack = 2; pack <= 200; ++pack) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        QCOMPARE(text_of(focused), QStringLiteral("Pack %1").arg(pack));
        QTRY_VERIFY(scroll->viewport()->rect().contains(
            QRect(focused->mapTo(scroll->viewport(), QPoint()), focused->size())));
    }
}

// Every column and heading counts as an entry too: a manifest of 30,000 empty
// categories builds 5,000 columns, each with its heading, and says so once.
void TestCataloguePages::a_page_of_empty_categories_is_bounded_too()
{
    QByteArray manifest = "{";
    for (int category = 1; category <= 30000; ++category)
        manifest += (category > 1 ? "," : "") + QByteArray("\"Category ") +
                    QByteArray::number(category) + "\": {}";
    manifest += "}";
    server->serve(profiles_manifest, manifest);

    StdoutCapture output;
    QWidget* page = visit(QStringLiteral("Install Profiles"));
    QVERIFY(page);
    QCOMPARE(output.lines(),
             QStringList{QStringLiteral("Only the first 10000 of 60000 entries are shown.")});
    QStringList headings;
    for (QLabel* label : page->findChildren<QLabel*>())
        if (text_of(label).startsWith(QLatin1String("Category ")))
            headings << text_of(label);
    QCOMPARE(headings.size(), 5000);
    QCOMPARE(headings.last(), QStringLiteral("Category 5000"));
}

namespace {

// What a screen reader hears of a widget: its role and name.
// A heading's level as a screen reader hears it where the Qt in use can say
// it, else as the label holds it.
int heading_level(QAccessibleInterface* heard_as)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    auto* attributes = static_cast<QAccessibleAttributesInterface*>(
        heard_as->interface_cast(QAccessible::AttributesInterface));
    return attributes ? attributes->attributeValue(QAccessible::Attribute::Level).toInt() : 0;
#else
    const auto* label = qobject_cast<const HeadingLabel*>(heard_as->object());
    return label ? label->level() : 0;
#endif
}

QString heard(QObject* object)
{
    QAccessibleInterface* heard_as = QAccessible::queryAccessibleInterface(object);
    if (!heard_as)
        return QStringLiteral("nothing");
    const QString role = heard_as->role() == QAccessible::Heading
                             ? QStringLiteral("heading %1").arg(heading_level(heard_as))
                         : heard_as->role() == QAccessible::Button ? QStringLiteral("button")
                                                                   : QStringLiteral("other");
    return role + QStringLiteral(": ") + heard_as->text(QAccessible::Name);
}

} // namespace

// The page's title, its categories and device types are headings of levels 1,
// 2 and 3; the new page is heard by its title and moves the focus once, to its
// first profile; "< Back" reads as "Back"; an elided name is heard whole, and
// once, described by where it stands (its headings scroll away) and never by
// its name again; while a download waits, the buttons are busy.
void TestCataloguePages::what_a_screen_reader_hears()
{
    const QString long_name = QStringLiteral("A profile whose name goes on ") + QString(400, u'x');
    server->serve(profiles_manifest,
                  QStringLiteral(R"({"Modeling": {"Stream Deck XL": {"%1": "long.streamDeckProfile",
                                                                     "Slow": "slow.streamDeckProfile"}}})")
                      .arg(long_name)
                      .toUtf8());
    server->serve(QStringLiteral("/attachments/profiles/slow.streamDeckProfile"),
                  TestServer::Answer(200, QByteArray(4 * 1024, 's'), TestServer::Mode::trickle));
    auto events = std::make_unique<AccessibleEvents>();
    QWidget* page = visit(QStringLiteral("Install Profiles"));
    QVERIFY(page);
    QList<QObject*> focused_on_page;
    for (QObject* focused : events->focused())
        if (page->isAncestorOf(qobject_cast<QWidget*>(focused)))
            focused_on_page << focused;
    QCOMPARE(focused_on_page, QList<QObject*>{button_with_text(page, long_name)});
    // An entry's button tells of its text once as it is made, and not again
    // of its name and its place: each is a signal on a screen reader's bus
    // for every button of a page before it shows.
    const QList<NameButton*> entries = page->findChildren<NameButton*>();
    QCOMPARE(entries.size(), 2);
    for (NameButton* entry : entries) {
        QVERIFY(events->of(entry, QAccessible::NameChanged).size() <= 1);
        QVERIFY(events->of(entry, QAccessible::DescriptionChanged).isEmpty());
    }
    events.reset();
    QCOMPARE(QAccessible::queryAccessibleInterface(page)->text(QAccessible::Name),
             QStringLiteral("Install Profiles"));

    QStringList headings;
    for (QLabel* label : page->findChildren<QLabel*>())
        if (heard(label).startsWith(QStringLiteral("heading")))
            headings << heard(label);
    QCOMPARE(headings, (QStringList{QStringLiteral("heading 1: Install Profiles"),
                                    QStringLiteral("heading 2: Modeling"),
                                    QStringLiteral("heading 3: Stream Deck XL")}));
    QCOMPARE(heard(button_with_text(page, QStringLiteral("< Back"))),
             QStringLiteral("button: Back"));

    QPushButton* elided = button_with_text(page, long_name);
    QVERIFY(elided);
    QCOMPARE(elided->toolTip(), long_name);
    QCOMPARE(heard(elided), QStringLiteral("button: ") + long_name);
    QCOMPARE(QAccessible::queryAccessibleInterface(elided)->text(QAccessible::Description),
             QStringLiteral("Modeling, Stream Deck XL"));

    QPushButton* slow = button_with_text(page, QStringLiteral("Slow"));
    QVERIFY(slow);
    QVERIFY(!QAccessible::queryAccessibleInterface(elided)->state().busy);
    bool busy_during = false;
    QTimer::singleShot(800, page, [&] {
        busy_during = QAccessible::queryAccessibleInterface(elided)->state().busy;
    });
    StdoutCapture output;
    slow->click();
    QVERIFY(busy_during);
    QVERIFY(!QAccessible::queryAccessibleInterface(elided)->state().busy);
}

namespace {

// Columns of profiles: one without entries between two, device types of their
// own in the third; and a list of packs.
const QByteArray columns_of_profiles = R"({
    "Modeling": {"XL": {"A1": "a1.streamDeckProfile", "A2": "a2.streamDeckProfile",
                        "A3": "a3.streamDeckProfile", "A4": "a4.streamDeckProfile",
                        "A5": "a5.streamDeckProfile", "A6": "a6.streamDeckProfile"}},
    "Empty": {},
    "Sculpting": {"XL": {"B1": "b1.streamDeckProfile"}, "Mini": {"B2": "b2.streamDeckProfile"}},
    "Render": {"Plus": {"C1": "c1.streamDeckProfile"}}
})";
const QByteArray list_of_packs = R"({"P1": "p1.streamDeckIconPack", "P2": "p2.streamDeckIconPack",
                                     "P3": "p3.streamDeckIconPack", "P4": "p4.streamDeckIconPack"})";

} // namespace

void TestCataloguePages::arrow_keys_cross_the_catalogue_data()
{
    QTest::addColumn<QString>("home_button");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");

    const QString profiles = QStringLiteral("Install Profiles");
    const QString icons = QStringLiteral("Install Icon Packs");
    const auto row = [](const char* name, const QString& page, Qt::LayoutDirection direction,
                        const char* from, Qt::Key key, const char* to) {
        QTest::newRow(name) << page << direction << QString::fromLatin1(from) << int(key)
                            << QString::fromLatin1(to);
    };
    const Qt::LayoutDirection ltr = Qt::LeftToRight;
    const Qt::LayoutDirection rtl = Qt::RightToLeft;
    row("profiles: Down within a column", profiles, ltr, "A1", Qt::Key_Down, "A2");
    row("profiles: Up within a column", profiles, ltr, "A2", Qt::Key_Up, "A1");
    row("profiles: Down across device types", profiles, ltr, "B1", Qt::Key_Down, "B2");
    row("profiles: Up across device types", profiles, ltr, "B2", Qt::Key_Up, "B1");
    row("profiles: Down at a column's foot stays", profiles, ltr, "A6", Qt::Key_Down, "A6");
    row("profiles: Up at a column's top stays", profiles, ltr, "A1", Qt::Key_Up, "A1");
    row("profiles: Right passes over a column without entries", profiles, ltr, "A1", Qt::Key_Right,
        "B1");
    row("profiles: Right to the same height, not the same index", profiles, ltr, "A3",
        Qt::Key_Right, "B2");
    row("profiles: Left to the same height, not the same index", profiles, ltr, "B2", Qt::Key_Left,
        "A3");
    row("profiles: Right from below a shorter column, to its nearest", profiles, ltr, "A6",
        Qt::Key_Right, "B2");
    row("profiles: Right from the last column stays", profiles, ltr, "C1", Qt::Key_Right, "C1");
    row("profiles: Left from the first column stays", profiles, ltr, "A2", Qt::Key_Left, "A2");
    row("profiles: Home to the first", profiles, ltr, "B2", Qt::Key_Home, "A1");
    row("profiles: End to the last", profiles, ltr, "A2", Qt::Key_End, "C1");
    row("profiles: Tab keeps the manifest's order", profiles, ltr, "A6", Qt::Key_Tab, "B1");
    row("profiles: Shift+Tab keeps it backwards", profiles, ltr, "B1", Qt::Key_Backtab, "A6");
    row("profiles, right to left: Left to the next column", profiles, rtl, "A1", Qt::Key_Left,
        "B1");
    row("profiles, right to left: Right to the one before", profiles, rtl, "B1", Qt::Key_Right,
        "A1");
    row("packs: Down to the next", icons, ltr, "P1", Qt::Key_Down, "P2");
    row("packs: Right to the next", icons, ltr, "P1", Qt::Key_Right, "P2");
    row("packs: Up to the one before", icons, ltr, "P3", Qt::Key_Up, "P2");
    row("packs: Left to the one before", icons, ltr, "P3", Qt::Key_Left, "P2");
    row("packs: Up at the first stays", icons, ltr, "P1", Qt::Key_Up, "P1");
    row("packs: Down at the last stays", icons, ltr, "P4", Qt::Key_Down, "P4");
    row("packs: Home to the first", icons, ltr, "P3", Qt::Key_Home, "P1");
    row("packs: End to the last", icons, ltr, "P2", Qt::Key_End, "P4");
    row("packs, right to left: Left to the next", icons, rtl, "P1", Qt::Key_Left, "P2");
    row("packs, right to left: Right to the one before", icons, rtl, "P2", Qt::Key_Right, "P1");
}

void TestCataloguePages::arrow_keys_cross_the_catalogue()
{
    QFETCH(QString, home_button);
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    QApplication::setLayoutDirection(direction);
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    server->serve(profiles_manifest, columns_of_profiles);
    server->serve(icons_manifest, list_of_packs);
    QWidget* page = visit(home_button);
    QVERIFY(page);
    page->layout()->activate();
    QPushButton* start = button_with_text(page, from);
    QVERIFY(start);
    start->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), start);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(text_of(QApplication::focusWidget()), to);
}

// The foot's line, outside the scrolled part, names the focused entry whole:
// its place and its name, however elided its button shows it. A screen reader
// hears the name from the button, and from the line only the place.
void TestCataloguePages::the_focused_entry_is_named_in_full_at_the_foot()
{
    const QString long_name =
        QStringLiteral("Shading and lighting with every node group of the compositor, for scenes "
                       "that take their time to render");
    server->serve(profiles_manifest,
                  QStringLiteral(R"({"Modeling": {"XL": {"Edit": "e.streamDeckProfile"}},
                                                       "Rendering": {"Stream Deck +": {"%1": "l.streamDeckProfile"}},
                                                       "Sculpting": {}, "Animation": {}})")
                      .arg(long_name)
                      .toUtf8());
    QWidget* page = visit(QStringLiteral("Install Profiles"));
    QVERIFY(page);
    window->resize(700, 500);
    QTest::qWait(50);
    auto* line = page->findChild<FocusedEntryLine*>();
    QVERIFY(line);
    auto* scroll = page->findChild<QScrollArea*>();
    QVERIFY(!scroll->isAncestorOf(line));
    QVERIFY(line->isVisible());

    // The page opens on its first entry, and the line names it.
    QCOMPARE(text_of(QApplication::focusWidget()), QStringLiteral("Edit"));
    QCOMPARE(line->shown_lines(), QStringList{QStringLiteral("Modeling, XL: Edit")});

    const int height = line->height();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    auto* elided = qobject_cast<NameButton*>(QApplication::focusWidget());
    QVERIFY(elided);
    QCOMPARE(heard_name(elided), long_name);
    QVERIFY(!elided->shown_lines().join(u' ').contains(long_name));
    const QStringList shown = line->shown_lines();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.join(u' '), QStringLiteral("Rendering, Stream Deck +: ") + long_name);
    QCOMPARE(line->height(), height);
    // Within the window, below the scrolled part.
    const QRect on_window(line->mapTo(window.get(), QPoint()), line->size());
    QVERIFY(window->rect().contains(on_window));
    QVERIFY(on_window.top() >= scroll->mapTo(window.get(), QPoint(0, scroll->height())).y());
    QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name),
             QStringLiteral("Rendering, Stream Deck +"));

    // Away from the entries, the line names none.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(text_of(QApplication::focusWidget()), QStringLiteral("< Back"));
    QVERIFY(line->shown_lines().isEmpty());
    QVERIFY(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name).isEmpty());
}

void TestCataloguePages::headings_stand_at_the_start_of_the_page_direction_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

// An Arabic and a Japanese category side by side, each with a device type of
// its script: every heading's text begins at the same side of its column, the
// page's start, whatever its script's own direction.
void TestCataloguePages::headings_stand_at_the_start_of_the_page_direction()
{
    QFETCH(Qt::LayoutDirection, direction);
    QApplication::setLayoutDirection(direction);
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    server->serve(profiles_manifest, QStringLiteral(R"({
        "النمذجة": {"ستريم ديك": {"تحرير": "a.streamDeckProfile"}},
        "モデリング": {"ストリームデック": {"編集": "j.streamDeckProfile"}}
    })")
                                         .toUtf8());
    QWidget* page = visit(QStringLiteral("Install Profiles"));
    QVERIFY(page);
    window->resize(700, 500);
    QTest::qWait(50);
    const QImage picture = window->grab().toImage();
    for (const QString& text : {QStringLiteral("النمذجة"), QStringLiteral("ستريم ديك"),
                                QStringLiteral("モデリング"), QStringLiteral("ストリームデック")}) {
        QLabel* heading = nullptr;
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->text() == text)
                heading = label;
        QVERIFY2(heading, qPrintable(text));
        // Where its text is painted: light pixels within the heading's box.
        const QRect box(heading->mapTo(window.get(), QPoint()), heading->size());
        int leftmost = box.right();
        int rightmost = box.left();
        for (int y = box.top(); y <= box.bottom() - 3; ++y) // above label_large's underline
            for (int x = box.left(); x <= box.right(); ++x)
                if (picture.pixelColor(x, y).lightness() > 160) {
                    leftmost = qMin(leftmost, x);
                    rightmost = qMax(rightmost, x);
                }
        QVERIFY2(rightmost > leftmost, qPrintable(text));
        const QString where = QStringLiteral("%1: text from %2 to %3 in %4 to %5")
                                  .arg(text)
                                  .arg(leftmost)
                                  .arg(rightmost)
                                  .arg(box.left())
                                  .arg(box.right());
        if (direction == Qt::LeftToRight)
            QVERIFY2(leftmost - box.left() < 16 && box.right() - rightmost > 40, qPrintable(where));
        else
            QVERIFY2(box.right() - rightmost < 16 && leftmost - box.left() > 40, qPrintable(where));
    }
}

QTEST_MAIN(TestCataloguePages)
#include "tst_catalogue_pages.moc"
