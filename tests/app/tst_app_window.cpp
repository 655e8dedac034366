#include "app/App.h"
#include "support/Widgets.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

class TestAppWindow : public QObject {
    Q_OBJECT

private slots:
    void title_and_geometry();
    void a_window_moved_partly_off_the_screen_stays_there();
    void icon_only_on_windows_data();
    void icon_only_on_windows();
    void home_page();
    void home_page_look();
    void home_buttons_open_their_pages_data();
    void home_buttons_open_their_pages();
    void pages_are_never_reused();
    void descriptions_span_the_page_data();
    void descriptions_span_the_page();

private:
    // No locations, and a content server that refuses at once.
    static AppEnvironment environment(System system = System::other)
    {
        AppEnvironment environment(std::nullopt, system);
        environment.content_origin = QStringLiteral("https://127.0.0.1:1");
        return environment;
    }
};

void TestAppWindow::title_and_geometry()
{
    App app(environment());
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QCOMPARE(app.windowTitle(), QStringLiteral("Vantorix Blender Components"));
    const QRect available = app.screen()->availableGeometry();
    // Where the screen has room, the window is where and as large as it was designed.
    if (available.contains(QRect(100, 100, 700, 700).marginsAdded(QMargins(0, 40, 0, 0)))) {
        QCOMPARE(app.geometry(), QRect(100, 100, 700, 700));
        return;
    }
    // On a smaller screen (tst_app_window_800x600) it is moved and shrunk to fit,
    // frame and all, from its first show.
    QVERIFY2(available.contains(app.frameGeometry()),
             qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                            .arg(app.frameGeometry().x())
                            .arg(app.frameGeometry().y())
                            .arg(app.frameGeometry().width())
                            .arg(app.frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));
}

// A user may leave the window partly off the screen, or drag it across to a
// second monitor: only the first show and a frame added late bring it back.
void TestAppWindow::a_window_moved_partly_off_the_screen_stays_there()
{
    App app(environment());
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    const QRect available = app.screen()->availableGeometry();
    const QSize size = app.size();
    // A drag, step by step, past the screen's bottom right corner, then off its
    // top left. (The offscreen screen nudges a frame above or left of it by its
    // border: a few pixels.)
    QList<QPoint> path;
    for (int step = 1; step <= 4; ++step)
        path << available.bottomRight() - QPoint(size.width(), size.height()) / 2 +
                    QPoint(step * 40, step * 30);
    path << available.topLeft() - QPoint(size.width() / 3, size.height() / 4);
    for (const QPoint put : path) {
        app.move(put);
        QTest::qWait(20);
        QVERIFY2((app.pos() - put).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("put at %1,%2, now at %3,%4")
                                .arg(put.x())
                                .arg(put.y())
                                .arg(app.pos().x())
                                .arg(app.pos().y())));
        QCOMPARE(app.size(), size);
    }
}

void TestAppWindow::icon_only_on_windows_data()
{
    QTest::addColumn<System>("system");
    QTest::addColumn<QString>("icon_file"); // "picture", "garbage" or "none"
    QTest::addColumn<bool>("has_icon");
    QTest::newRow("windows, icon file in the working directory")
        << System::windows << QStringLiteral("picture") << true;
    QTest::newRow("windows, no icon file") << System::windows << QStringLiteral("none") << false;
    QTest::newRow("windows, unreadable icon file")
        << System::windows << QStringLiteral("garbage") << false;
    QTest::newRow("macos ignores the file") << System::macos << QStringLiteral("picture") << false;
    QTest::newRow("linux ignores the file") << System::other << QStringLiteral("picture") << false;
}

void TestAppWindow::icon_only_on_windows()
{
    QFETCH(System, system);
    QFETCH(QString, icon_file);
    QTemporaryDir working_directory;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working_directory.path()));
    if (icon_file == QLatin1String("picture")) {
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(QStringLiteral("vantorix-icon.ico"), "ICO"));
    } else if (icon_file == QLatin1String("garbage")) {
        QFile garbage(QStringLiteral("vantorix-icon.ico"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not an icon at all");
    }

    App app(environment(system));
    QVERIFY(QDir::setCurrent(previous));
    QTEST(!app.windowIcon().isNull(), "has_icon");
}

void TestAppWindow::home_page()
{
    App app(environment());
    app.show();
    QCOMPARE(page_count(app), 1);
    QWidget* home = current_page(app);

    const QList<QWidget*> widgets = widgets_in_reading_order(home);
    QStringList object_names;
    for (const auto* widget : widgets)
        object_names << widget->objectName();
    QCOMPARE(texts_of(widgets), (QStringList{app.windowTitle(), QStringLiteral("Link to Blender"),
                                             QStringLiteral("Install Profiles"),
                                             QStringLiteral("Install Icon Packs")}));
    QCOMPARE(object_names,
             (QStringList{QStringLiteral("label_large"), QStringLiteral("button_large"),
                          QStringLiteral("button_large"), QStringLiteral("button_large")}));
}

// The style sheet decides what a person sees; check the colours as painted.
void TestAppWindow::home_page_look()
{
    App app(environment());
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    const QImage window = app.grab().toImage();
    const auto colour_at = [&](const QWidget* widget, QPoint offset) {
        return window.pixelColor(widget->mapTo(&app, offset)).name();
    };

    const QList<QWidget*> widgets = widgets_in_reading_order(current_page(app));
    const QWidget* title = widgets[0];
    const QWidget* button = widgets[1];
    QCOMPARE(colour_at(title, QPoint(4, 4)), QStringLiteral("#3f3f3f"));
    // label_large draws a light line along its bottom edge.
    QCOMPARE(colour_at(title, QPoint(title->width() / 2, title->height() - 3)),
             QStringLiteral("#e5e5e5"));
    // Buttons are grey; their text sits in the middle, so look near the left edge.
    QCOMPARE(colour_at(button, QPoint(10, button->height() / 2)), QStringLiteral("#797979"));
    QVERIFY(button->height() > 40); // button_large is 3em high, a plain button 1.5em
}

void TestAppWindow::home_buttons_open_their_pages_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("page_title");
    QTest::newRow("Link to Blender")
        << QStringLiteral("Link to Blender") << QStringLiteral("Link to Blender");
    QTest::newRow("Install Profiles")
        << QStringLiteral("Install Profiles") << QStringLiteral("Install Profiles");
    QTest::newRow("Install Icon Packs")
        << QStringLiteral("Install Icon Packs") << QStringLiteral("Install Icons Pack");
}

void TestAppWindow::home_buttons_open_their_pages()
{
    QFETCH(QString, button);
    App app(environment());
    app.show();
    QWidget* home = current_page(app);
    CLICK_BUTTON(app, button);

    QCOMPARE(page_count(app), 2);
    QVERIFY(current_page(app) != home);
    const QStringList texts = texts_in_reading_order(current_page(app));
    QCOMPARE(texts.value(0), QStringLiteral("< Back"));
    QTEST(texts.value(1), "page_title");
}

void TestAppWindow::pages_are_never_reused()
{
    App app(environment());
    app.show();
    QList<QWidget*> seen = {current_page(app)};
    for (int round = 0; round < 5; ++round) {
        CLICK_BUTTON(app, QStringLiteral("Link to Blender"));
        seen << current_page(app);
        CLICK_BUTTON(app, QStringLiteral("< Back"));
        seen << current_page(app);
    }
    QCOMPARE(page_count(app), 11);
    // Every page shown was new, and all of them are still in the stack in that order.
    for (int index = 0; index < seen.size(); ++index)
        QCOMPARE(page_at(app, index), seen[index]);
    QCOMPARE(current_page(app), page_at(app, 10));
    QCOMPARE(texts_in_reading_order(current_page(app)).value(0), app.windowTitle());
}

void TestAppWindow::descriptions_span_the_page_data()
{
    QTest::addColumn<QString>("button");
    // No locations and no content server: every sub-page shows its frame alone.
    QTest::newRow("Link to Blender") << QStringLiteral("Link to Blender");
    QTest::newRow("Install Profiles, no data") << QStringLiteral("Install Profiles");
    QTest::newRow("Install Icon Packs, no data") << QStringLiteral("Install Icon Packs");
}

void TestAppWindow::descriptions_span_the_page()
{
    QFETCH(QString, button);
    App app(environment());
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    CLICK_BUTTON(app, button);
    QWidget* page = current_page(app);
    page->layout()->activate();

    QLabel* description = nullptr;
    for (auto* label : page->findChildren<QLabel*>())
        if (label->wordWrap())
            description = label;
    QVERIFY(description);
    auto* scroll = page->findChild<QScrollArea*>();
    QVERIFY(scroll);
    // As wide as the part of the page one sees: the page's whole width inside its margins.
    QCOMPARE(description->width(), scroll->viewport()->width());
    QVERIFY(description->width() > page->width() * 9 / 10);
}

QTEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
