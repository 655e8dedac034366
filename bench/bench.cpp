// The program's side of the benchmarks that bench/run.sh drives:
//   vantorix-bench startup                         start as the program does; say when painted
//   vantorix-bench catalogue CA N ORIGIN FILE ...  Install Profiles page against the bare widgets
//   vantorix-bench download CA URL                 one download: seconds and peak memory growth
//   vantorix-bench shown-download CA ORIGIN        the Install Icons Pack page shown, its one pack
//                                                  downloaded: seconds and paint events meanwhile
//   vantorix-bench manifest CA URL                 one manifest fetch: peak memory growth
//   vantorix-bench navigation                      memory per round trip to a sub-page and back
//   vantorix-bench shown-page CA ORIGIN KIND [listened]
//                                                  a catalogue page (profiles or icons) with the
//                                                  window shown, from the Home button's click to
//                                                  the page's first paint, fetch included, against
//                                                  a bare page of the same styled buttons; memory
//                                                  that each visit keeps once it is left.
//                                                  "listened": a screen reader's events are asked
//                                                  for on the accessibility bus
//   vantorix-bench proxy-lookup URL                the system's proxy lookup for URL, as each
//                                                  fetch asks it, 10 ms apart: milliseconds,
//                                                  median of 101

#include "PaintProbe.h"
#include "app/App.h"
#include "app/shared/StyleSheet.h"
#include "catalogue/Manifest.h"
#include "catalogue/ProxyLookup.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// A line of /proc/self/status, in KiB.
long status_kib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A window on no supported system, fetching from `origin` and trusting `ca_file`.
AppEnvironment quiet_environment(const QString& origin, const char* ca_file)
{
    AppEnvironment environment(std::nullopt, System::other);
    environment.content_origin = origin;
    environment.catalogue.transfer.trusted_authorities = QFile::decodeName(ca_file);
    return environment;
}

// Shows `window` as App shows itself (place, size, style sheet, a stack of
// pages), for the bare widgets; its stack.
QStackedWidget* show_bare_window(QWidget& window)
{
    window.setGeometry(100, 100, 700, 700);
    window.setStyleSheet(app_style_sheet);
    auto* stack = new QStackedWidget(&window);
    (new QVBoxLayout(&window))->addWidget(stack);
    window.show();
    QApplication::processEvents();
    return stack;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int startup(int argc, char* argv[])
{
    settled_platform_locations();
    QApplication application(argc, argv);
    App window;
    PaintProbe probe;
    window.installEventFilter(&probe);
    window.show();
    return QApplication::exec();
}

// The same widgets as the Install Profiles page, made and laid out directly:
// no fetch, no parsing, no addresses, no connections.
double bare_page_ms(QStackedWidget* stack, const std::vector<ProfileCategory>& categories)
{
    QElapsedTimer clock;
    clock.start();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignTop);
    auto* header = new QVBoxLayout;
    layout->addLayout(header);
    auto* back = new QPushButton(QStringLiteral("< Back"));
    back->setObjectName(button_link);
    header->addWidget(back);
    auto* title = new QLabel(QStringLiteral("Install Profiles"));
    title->setAlignment(Qt::AlignCenter);
    title->setObjectName(label_large);
    header->addWidget(title);
    auto* content = new QVBoxLayout;
    content->setAlignment(Qt::AlignTop);
    layout->addLayout(content);
    auto* description = new QLabel(QStringLiteral("Install profiles."));
    description->setWordWrap(true);
    content->addWidget(description);
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignTop);
    content->addLayout(row, 1);
    for (const auto& category : categories) {
        auto* column = new QVBoxLayout;
        column->setAlignment(Qt::AlignTop);
        row->addLayout(column, 1);
        auto* heading = new QLabel(category.title);
        heading->setTextFormat(Qt::PlainText);
        heading->setObjectName(label_large);
        column->addWidget(heading);
        for (const auto& device_type : category.device_types) {
            auto* label = new QLabel(device_type.label);
            label->setTextFormat(Qt::PlainText);
            column->addWidget(label);
            for (const auto& profile : device_type.profiles) {
                auto* button = new QPushButton(profile.name);
                button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                column->addWidget(button);
            }
        }
    }
    stack->addWidget(page);
    stack->setCurrentWidget(page);
    layout->activate();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// One page build in a window that has fetched before, as on a second visit:
// from the Home page, which stays on screen (and repaints) while the page is built.
double app_page_ms(App& window)
{
    window.show_home();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    window.show_install_profile();
    window.findChild<QStackedWidget*>(QStringLiteral("stack"))
        ->currentWidget()
        ->layout()
        ->activate();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

int catalogue(int argc, char* argv[])
{
    QApplication application(argc, argv);
    for (int i = 3; i + 2 < argc; i += 3) {
        const int profiles = QByteArray(argv[i]).toInt();
        const QString origin = QString::fromLocal8Bit(argv[i + 1]);
        QFile file(QFile::decodeName(argv[i + 2]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const auto categories = Manifest::parse(file.readAll())->profile_categories();
        const int runs = std::clamp(2000 / profiles, 3, 15);
        App window(quiet_environment(origin, argv[2]));
        window.show();
        // A window like App's, for the bare widgets.
        QWidget bare_window;
        QStackedWidget* bare_stack = show_bare_window(bare_window);

        // Both warm up first; the first fetch also sets up the connection.
        app_page_ms(window);
        bare_page_ms(bare_stack, categories);
        std::vector<double> page, bare;
        for (int run = 0; run < runs; ++run) {
            page.push_back(app_page_ms(window));
            bare.push_back(bare_page_ms(bare_stack, categories));
        }
        std::printf("catalogue %d %.3f %.3f\n", profiles, median(page), median(bare));
    }
    return 0;
}

int download(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QTemporaryDir program;
    AppEnvironment environment = quiet_environment(QString(), argv[2]);
    environment.catalogue.program_folder = program.path();
    App window(environment);

    const long before = status_kib("VmHWM:");
    QElapsedTimer clock;
    clock.start();
    window.save_and_open_file(QStringLiteral("big.streamDeckIconPack"),
                              QString::fromLocal8Bit(argv[3]));
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const long after = status_kib("VmHWM:");
    const qint64 size =
        QFileInfo(program.filePath(QStringLiteral("big.streamDeckIconPack"))).size();
    std::fprintf(stderr, "download %lld bytes\n", static_cast<long long>(size));
    std::printf("download %.3f %ld\n", seconds, after - before);
    return size > 0 ? 0 : 1;
}

// Counts the paint events the window's widgets get.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

int shown_download(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QTemporaryDir program;
    AppEnvironment environment = quiet_environment(QString::fromLocal8Bit(argv[3]), argv[2]);
    environment.catalogue.program_folder = program.path();
    App window(environment);
    window.show();
    window.show_install_icons();
    QApplication::processEvents();
    QPushButton* pack = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Big Pack") && button->isVisible())
            pack = button;
    if (!pack)
        return 1;
    PaintCounter counter;
    application.installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    pack->click();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    application.removeEventFilter(&counter);
    const qint64 size =
        QFileInfo(program.filePath(QStringLiteral("big.streamDeckIconPack"))).size();
    std::fprintf(stderr, "shown-download %lld bytes\n", static_cast<long long>(size));
    std::printf("shown-download %.3f %d\n", seconds, counter.paints);
    return size > 0 ? 0 : 1;
}

int manifest(int argc, char* argv[])
{
    QApplication application(argc, argv);
    App window(quiet_environment(QString(), argv[2]));
    const long before = status_kib("VmHWM:");
    QElapsedTimer clock;
    clock.start();
    const bool parsed = window.get_manifest(QString::fromLocal8Bit(argv[3])).has_value();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const long after = status_kib("VmHWM:");
    std::printf("manifest %d %.3f %ld\n", parsed ? 1 : 0, seconds, after - before);
    return 0;
}

int navigation(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Blender/4.2"));
    App window(AppEnvironment(PlatformLocations{home.path() + QStringLiteral("/Blender"),
                                                home.path() + QStringLiteral("/plugin"), QString()},
                              System::macos));
    window.show();
    const auto round_trips = [&window](int count) {
        for (int i = 0; i < count; ++i) {
            window.show_link_to_blender();
            QApplication::processEvents();
            window.show_home();
            QApplication::processEvents();
        }
    };
    round_trips(10);
    const long before = status_kib("VmRSS:");
    round_trips(100);
    const long after = status_kib("VmRSS:");
    std::printf("navigation %.1f\n", static_cast<double>(after - before) / 100.0);
    return 0;
}

} // namespace

// Runs the event loop until `page` (or a widget on it) has painted.
void wait_for_first_paint(QWidget* page)
{
    struct FirstPaint : QObject {
        QWidget* page = nullptr;
        bool seen = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                auto* widget = qobject_cast<QWidget*>(watched);
                if (widget && (widget == page || page->isAncestorOf(widget)))
                    seen = true;
            }
            return false;
        }
    } first_paint;
    first_paint.page = page;
    qApp->installEventFilter(&first_paint);
    while (!first_paint.seen)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    qApp->removeEventFilter(&first_paint);
}

// The same entries as plain styled buttons in a plain page: the widgets alone,
// without the program's frame, wrapping names or accessibility.
QWidget* bare_entries_page(const std::optional<Manifest>& manifest, bool profiles)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    scroll->setWidget(content);
    layout->addWidget(new QLabel(profiles ? QStringLiteral("Install Profiles")
                                          : QStringLiteral("Install Icons Pack")));
    layout->addWidget(scroll);
    if (!profiles) {
        auto* column = new QVBoxLayout;
        row->addLayout(column);
        for (const CatalogueEntry& pack : manifest->icon_packs()) {
            auto* button = new QPushButton(pack.name);
            button->setObjectName(button_large);
            column->addWidget(button);
        }
        return page;
    }
    for (const ProfileCategory& category : manifest->profile_categories()) {
        auto* column = new QVBoxLayout;
        row->addLayout(column, 1);
        auto* heading = new QLabel(category.title);
        heading->setObjectName(label_large);
        column->addWidget(heading);
        for (const DeviceType& device_type : category.device_types) {
            column->addWidget(new QLabel(device_type.label));
            for (const CatalogueEntry& profile : device_type.profiles)
                column->addWidget(new QPushButton(profile.name));
        }
        column->addStretch(1);
    }
    return page;
}

// The heap in use, and the resident set, once the allocator has given back
// what it can: what a visit keeps, not what it reused.
struct MemoryNow {
    double heap_kib;
    double resident_kib;
};

MemoryNow memory_now()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    const struct mallinfo2 heap = mallinfo2();
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return {static_cast<double>(heap.uordblks + heap.hblkhd) / 1024.0,
            static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0};
}

// Asks the accessibility bus's registry for the events a screen reader listens
// to, as Orca does, so that Qt's bridge sends them; whether it could.
bool listen_as_a_screen_reader()
{
    QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                            QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
    const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
    if (!address.isValid())
        return false;
    QDBusConnection bus =
        QDBusConnection::connectToBus(address.value(), QStringLiteral("screen-reader"));
    QDBusInterface registry(QStringLiteral("org.a11y.atspi.Registry"),
                            QStringLiteral("/org/a11y/atspi/registry"),
                            QStringLiteral("org.a11y.atspi.Registry"), bus);
    bool registered = true;
    for (const char* event : {"object:", "window:", "focus:", "document:"})
        registered =
            registry.call(QStringLiteral("RegisterEvent"), QString::fromLatin1(event)).type() !=
                QDBusMessage::ErrorMessage &&
            registered;
    return registered;
}

QPushButton* home_button(QWidget* page, const QString& text)
{
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

int shown_page(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString origin = QString::fromLocal8Bit(argv[3]);
    const bool profiles = QByteArray(argv[4]) == "profiles";
    const bool listened = argc > 5 && QByteArray(argv[5]) == "listened";
    const bool listening = listened && listen_as_a_screen_reader();
    App window(quiet_environment(origin, argv[2]));
    window.show();
    QWidget bare_window;
    QStackedWidget* bare_stack = show_bare_window(bare_window);
    if (listened) {
        // The bridge connects to the accessibility bus in the background.
        QTest::qWait(1000);
        std::fprintf(stderr, "listened: registry %s, accessibility %s\n",
                     listening ? "asked" : "not reached", QAccessible::isActive() ? "on" : "off");
    }
    auto* stack = window.findChild<QStackedWidget*>(QStringLiteral("stack"));

    // The manifest as the page reads it, for the bare page.
    const QString manifest_url =
        origin + (profiles ? QStringLiteral("/attachments/profiles/manifest.json")
                           : QStringLiteral("/attachments/icons/manifest.json"));
    const std::optional<Manifest> manifest = window.get_manifest(manifest_url);
    if (!manifest)
        return 1;
    const QString home_text =
        profiles ? QStringLiteral("Install Profiles") : QStringLiteral("Install Icon Packs");

    constexpr int visits = 8;
    std::vector<double> page_ms, bare_ms;
    std::vector<MemoryNow> after_visit;
    for (int run = 0; run < visits; ++run) {
        QApplication::processEvents();
        QPushButton* open = home_button(stack->currentWidget(), home_text);
        if (!open)
            return 1;
        QElapsedTimer clock;
        clock.start();
        // As a person clicks: the fetch, the parse and the page all follow from it.
        QTest::mouseClick(open, Qt::LeftButton);
        wait_for_first_paint(stack->currentWidget());
        page_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        QPushButton* back = home_button(stack->currentWidget(), QStringLiteral("< Back"));
        if (!back)
            return 1;
        QTest::mouseClick(back, Qt::LeftButton);
        QApplication::processEvents();
        after_visit.push_back(memory_now());

        clock.start();
        QWidget* bare = bare_entries_page(manifest, profiles);
        bare_stack->addWidget(bare);
        bare_stack->setCurrentWidget(bare);
        wait_for_first_paint(bare);
        bare_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        bare_stack->removeWidget(bare);
        delete bare;
    }
    // The first run of each warms up: fonts, the connection and its trusted
    // authorities. It is told apart, since a person's first visit waits for it.
    const double first_visit_ms = page_ms.front();
    page_ms.erase(page_ms.begin());
    bare_ms.erase(bare_ms.begin());
    // What each visit after the first kept, once left: the heap, then the resident set.
    const double kept_heap =
        (after_visit.back().heap_kib - after_visit.front().heap_kib) / (visits - 1);
    const double kept_resident =
        (after_visit.back().resident_kib - after_visit.front().resident_kib) / (visits - 1);
    std::printf("shown-page %s %.3f %.3f %.1f %.1f %.3f\n", argv[4], median(page_ms),
                median(bare_ms), kept_heap, kept_resident, first_visit_ms);
    return 0;
}

int proxy_lookup(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QUrl url(QString::fromLocal8Bit(argv[2]));
    std::vector<double> ms;
    for (int run = 0; run < 101; ++run) {
        // A page visit's spacing apart, as the lookups come in use.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QElapsedTimer clock;
        clock.start();
        const QList<QNetworkProxy> proxies = system_proxies_for(url);
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        if (proxies.isEmpty())
            return 1;
    }
    std::printf("proxy-lookup %.3f\n", median(ms));
    return 0;
}

int main(int argc, char* argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "startup")
        return startup(argc, argv);
    if (mode == "catalogue" && argc >= 6)
        return catalogue(argc, argv);
    if (mode == "download" && argc == 4)
        return download(argc, argv);
    if (mode == "shown-download" && argc == 4)
        return shown_download(argc, argv);
    if (mode == "manifest" && argc == 4)
        return manifest(argc, argv);
    if (mode == "navigation")
        return navigation(argc, argv);
    if (mode == "proxy-lookup" && argc == 3)
        return proxy_lookup(argc, argv);
    if (mode == "shown-page" && (argc == 5 || argc == 6))
        return shown_page(argc, argv);
    std::fprintf(stderr, "usage: see the top of bench/bench.cpp\n");
    return 2;
}
