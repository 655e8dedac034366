// The program, run as main() runs it, with its window closed by a close event
// as soon as it is shown, as the window's close button would close it. The
// test that starts this reads its exit status.

#include "app/App.h"
#include "app/Program.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

namespace {

void close_the_window_once_shown()
{
    QTimer::singleShot(500, qApp, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<App*>(widget) && widget->windowHandle())
                widget->windowHandle()->close();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(close_the_window_once_shown)

int main(int argc, char* argv[])
{
    return run_program(argc, argv);
}
