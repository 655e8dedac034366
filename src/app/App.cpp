#include "app/App.h"

#include "app/HomePage.h"
#include "app/shared/Accessibility.h"
#include "app/shared/OperationWait.h"
#include "app/shared/StyleSheet.h"
#include "blender_link/LinkToBlenderPage.h"
#include "catalogue/CatalogueOperations.h"
#include "catalogue/CataloguePage.h"
#include "catalogue/InstallIconsPage.h"
#include "catalogue/InstallProfilesPage.h"

#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The Stream Deck app's place, where the system has one.
std::optional<QString> stream_deck_app_of(const AppEnvironment& environment)
{
    if (!environment.locations)
        return std::nullopt;
    return environment.locations->stream_deck_app;
}

// One operation at a time: while one waits for the network, the Stream Deck
// app or its pause, an operation asked for by anything that gets through (an
// accessibility action, a timer, a signal) does nothing and prints nothing.
bool an_operation_runs()
{
    return OperationWait::running();
}

} // namespace

App::App() : App(AppEnvironment::of_this_computer()) {}

App::App(AppEnvironment given)
    : environment(std::move(given)), urls(content_urls_for(environment.content_origin)),
      catalogue(std::make_unique<CatalogueOperations>(environment.catalogue, environment.system,
                                                      stream_deck_app_of(environment)))
{
    install_accessibility();
    setWindowTitle(QStringLiteral("Vantorix Blender Components"));
    // Looked up in the working directory; a missing or unreadable file leaves the
    // system's icon.
    if (environment.system == System::windows) {
        const QIcon icon(QStringLiteral("vantorix-icon.ico"));
        if (!icon.availableSizes().isEmpty())
            setWindowIcon(icon);
    }
    setGeometry(100, 100, 700, 700);
    setStyleSheet(app_style_sheet);

    stack = new QStackedWidget(this);
    stack->setObjectName(QStringLiteral("stack"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stack);

    show_home();
}

App::~App() = default;

void App::show_home()
{
    if (an_operation_runs())
        return;
    auto* page = new HomePage;
    connect(page, &HomePage::link_to_blender_requested, this, &App::show_link_to_blender);
    connect(page, &HomePage::install_profiles_requested, this, &App::show_install_profile);
    connect(page, &HomePage::install_icons_requested, this, &App::show_install_icons);
    show_page(page);
}

void App::show_link_to_blender()
{
    if (an_operation_runs())
        return;
    build_link_page(QString());
}

void App::build_link_page(const QString& focused_version)
{
    auto* page = new LinkToBlenderPage(get_blender_data());
    connect(page, &LinkToBlenderPage::link_action_requested, this, &App::link_action);
    show_sub_page(page, [page, focused_version] {
        if (!focused_version.isEmpty())
            page->focus_version(focused_version);
    });
}

void App::show_install_profile()
{
    if (an_operation_runs())
        return;
    show_catalogue_page(
        new InstallProfilesPage(get_manifest(urls.profiles_manifest_url), urls.profiles_url));
}

void App::show_install_icons()
{
    if (an_operation_runs())
        return;
    show_catalogue_page(
        new InstallIconsPage(get_manifest(urls.icons_manifest_url), urls.icons_url));
}

void App::show_catalogue_page(CataloguePage* page)
{
    connect(page, &CataloguePage::download_requested, this,
            [this, page](const QString& filename, const QString& url, const QString& entry_name) {
                download_for(page, filename, url, entry_name);
            });
    show_sub_page(page);
}

std::optional<VersionFolders> App::get_blender_data()
{
    if (!environment.locations)
        return std::nullopt;
    return scan_blender_folders(environment.locations->blender_path);
}

void App::link_action(const QString& name, const QString& path, LinkAction action)
{
    if (an_operation_runs())
        return;
    if (environment.locations)
        perform_link_action(environment.locations->blender_path, environment.locations->plugin_path,
                            name, path, action);
    // The rebuilt page keeps the keyboard where it was: on this version's button.
    build_link_page(name);
}

std::optional<Manifest> App::get_manifest(const QString& url)
{
    return catalogue->get_manifest(url);
}

void App::save_and_open_file(const QString& filename, const QString& url)
{
    download_for(nullptr, filename, url, QString());
}

void App::download_for(CataloguePage* asking_page, const QString& filename, const QString& url,
                       const QString& entry_name)
{
    if (an_operation_runs())
        return;
    // The page that asked shows the download's progress at its foot, by the
    // name of the entry that was pressed.
    const QPointer<CataloguePage> page(asking_page);
    catalogue->save_and_open_file(
        filename, url,
        [page, entry_name](const DownloadStatus& status) {
            if (page)
                page->show_download(entry_name, status.file_name, status.progress.received,
                                    status.progress.total, status.stage, status.end);
        },
        [this](const QString& file_path) { return open_file(file_path); });
}

Outcome<> App::open_file(const QString& file_path)
{
    return catalogue->open_file(file_path);
}

void App::show_sub_page(SubPageFrame* page, const std::function<void()>& choose_focus)
{
    connect(page, &SubPageFrame::back_requested, this, &App::show_home);
    show_page(page, choose_focus);
}

void App::show_page(QWidget* page, const std::function<void()>& choose_focus)
{
    // Return and Enter press the focused button, as Space does.
    const QList<QPushButton*> buttons = page->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
        button->setAutoDefault(true);
    // The page left behind stays in the stack, but only as its frame.
    if (auto* left = qobject_cast<SubPageFrame*>(stack->currentWidget()))
        left->release_content();
    stack->addWidget(page);
    // The focus is chosen while the page is still hidden, where it moves
    // nothing: the stack then hands it to that button as the page shows, the
    // one move a screen reader hears. The keyboard starts on the page's first
    // button of its own (not "< Back"), so that Return, Tab and Escape work at
    // once, unless the page names another.
    if (choose_focus)
        choose_focus();
    if (!page->focusWidget()) {
        const auto first = std::find_if(buttons.cbegin(), buttons.cend(), [](QPushButton* button) {
            return button->objectName() != button_link;
        });
        if (first != buttons.cend())
            (*first)->setFocus(Qt::OtherFocusReason);
        else if (!buttons.isEmpty())
            buttons.first()->setFocus(Qt::OtherFocusReason);
    }
    stack->setCurrentWidget(page);
    if (QWidget* chosen = page->focusWidget(); chosen && !chosen->hasFocus() && isActiveWindow())
        chosen->setFocus(Qt::OtherFocusReason);
    announce(page, page->accessibleName());
    // Only the shown page sizes the window: the pages kept behind it would
    // otherwise hold its smallest size at the largest of them.
    for (int index = 0; index < stack->count(); ++index) {
        QWidget* kept = stack->widget(index);
        const QSizePolicy::Policy policy =
            kept == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        kept->setSizePolicy(policy, policy);
    }
    keep_on_screen();
}

void App::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keep_on_screen();
}

void App::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A window manager adds its frame (the title bar) after the window first
    // shows, moving the window as it does: the frame is checked again then.
    // A move by the user leaves the frame as it was and the window where the
    // user put it.
    if (isVisible() && frame_margins() != checked_frame)
        keep_on_screen();
}

QMargins App::frame_margins() const
{
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

void App::keep_on_screen()
{
    const QScreen* shown_on = screen();
    if (!shown_on || !isWindow())
        return;
    const QRect available = shown_on->availableGeometry();
    checked_frame = frame_margins();
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    // What the frame adds around the inner area, known once the window shows.
    const int frame_width = frame.width() - inner.width();
    const int frame_height = frame.height() - inner.height();
    if (available.contains(frame))
        return;
    // Moved first, as little as it takes...
    QPoint corner = frame.topLeft();
    corner.setX(qMax(available.left(), qMin(corner.x(), available.right() + 1 - frame.width())));
    corner.setY(qMax(available.top(), qMin(corner.y(), available.bottom() + 1 - frame.height())));
    move(corner);
    // ...then shrunk, if it is still larger than the screen's free area.
    const QSize largest(available.width() - frame_width, available.height() - frame_height);
    if (inner.width() > largest.width() || inner.height() > largest.height())
        resize(inner.size().boundedTo(largest));
}
