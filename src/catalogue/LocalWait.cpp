#include "catalogue/LocalWait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

bool close_requested = false;
// The waits running now, innermost last.
QList<LocalWait*> running_waits;

// Closes the program's windows once the operation has unwound.
void close_windows_later()
{
    QTimer::singleShot(0, qApp, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isWindow() && widget->isVisible() &&
                (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog))
                widget->close();
    });
}

bool is_user_input(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

LocalWait::LocalWait()
{
    if (qGuiApp) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        qGuiApp->installEventFilter(this);
    }
}

LocalWait::~LocalWait()
{
    if (qGuiApp) {
        qGuiApp->removeEventFilter(this);
        QGuiApplication::restoreOverrideCursor();
    }
}

bool LocalWait::run()
{
    if (!finished && !close_requested) {
        running_waits.append(this);
        loop.exec();
        running_waits.removeOne(this);
    }
    return finished && !close_requested;
}

bool LocalWait::running()
{
    return !running_waits.isEmpty();
}

void LocalWait::request_close()
{
    close_requested = true;
    for (LocalWait* wait : std::as_const(running_waits))
        wait->loop.quit();
    if (qApp)
        close_windows_later();
}

void LocalWait::finish()
{
    finished = true;
    loop.quit();
}

bool LocalWait::pause(std::chrono::milliseconds duration)
{
    LocalWait wait;
    QTimer::singleShot(duration, Qt::PreciseTimer, &wait, [&wait] { wait.finish(); });
    return wait.run();
}

bool LocalWait::closing()
{
    return close_requested;
}

bool LocalWait::eventFilter(QObject* watched, QEvent* event)
{
    if (is_user_input(event->type()))
        return true;
    auto* window = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Close || !window || !window->isWindow())
        return false;
    // Tool-tips and pop-ups close as they come and go; only a real window's
    // close is the program's.
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;

    // The window stays until the operation has ended and let go of its files;
    // then it closes for good.
    event->ignore();
    close_requested = true;
    for (LocalWait* wait : std::as_const(running_waits))
        wait->loop.quit();
    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
        if (window)
            window->close();
    });
    return true;
}
