#include "app/shared/OperationWait.h"

#include "app/shared/Accessibility.h"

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
QList<OperationWait*> running_waits;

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

// No button looks live while the program waits: the one under the mouse (the
// one just clicked, as a rule) loses its hover highlight.
static void clear_hover(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->testAttribute(Qt::WA_UnderMouse)) {
            widget->setAttribute(Qt::WA_UnderMouse, false);
            widget->update();
        }
    }
}

OperationWait::OperationWait()
{
    if (qGuiApp) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        qGuiApp->installEventFilter(this);
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->testAttribute(Qt::WA_UnderMouse))
                clear_hover(widget);
}

OperationWait::~OperationWait()
{
    if (qGuiApp) {
        qGuiApp->removeEventFilter(this);
        QGuiApplication::restoreOverrideCursor();
    }
}

bool OperationWait::run()
{
    if (!finished && !close_requested) {
        running_waits.append(this);
        if (running_waits.size() == 1)
            report_busy_changed();
        loop.exec();
        running_waits.removeOne(this);
        if (running_waits.isEmpty())
            report_busy_changed();
    }
    return finished && !close_requested;
}

bool OperationWait::running()
{
    return !running_waits.isEmpty();
}

void OperationWait::request_close()
{
    close_requested = true;
    for (OperationWait* wait : std::as_const(running_waits))
        wait->loop.quit();
    if (qApp)
        close_windows_later();
}

void OperationWait::finish()
{
    finished = true;
    loop.quit();
}

bool OperationWait::pause(std::chrono::milliseconds duration)
{
    OperationWait wait;
    QTimer::singleShot(duration, Qt::PreciseTimer, &wait, [&wait] { wait.finish(); });
    return wait.run();
}

bool OperationWait::closing()
{
    return close_requested;
}

bool OperationWait::eventFilter(QObject* watched, QEvent* event)
{
    if (is_user_input(event->type()))
        return true;
    // The mouse coming over a widget meanwhile lights nothing up either.
    if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter ||
        event->type() == QEvent::HoverMove) {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            clear_hover(widget);
        return true;
    }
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
    for (OperationWait* wait : std::as_const(running_waits))
        wait->loop.quit();
    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
        if (window)
            window->close();
    });
    return true;
}
