#pragma once

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <chrono>

// The program waits for the network, for "open" and for the hand-off's pause
// inside the click that asked for them. It waits in a local event loop that takes
// no user input: the window repaints, and clicks or a close request wait until
// the operation has ended. A wait cursor shows meanwhile.
class LocalWait {
public:
    LocalWait()
    {
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~LocalWait()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
    LocalWait(const LocalWait&) = delete;
    LocalWait& operator=(const LocalWait&) = delete;

    // Runs until finish() is called (at once if it has been already), or until
    // the application is told to quit (then false).
    bool run()
    {
        if (!finished)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        return finished;
    }

    void finish()
    {
        finished = true;
        loop.quit();
    }

    // A plain pause; false if the application was told to quit meanwhile.
    static bool pause(std::chrono::milliseconds duration)
    {
        LocalWait wait;
        QTimer::singleShot(duration, Qt::PreciseTimer, &wait.loop, [&wait] { wait.finish(); });
        return wait.run();
    }

private:
    QEventLoop loop;
    bool finished = false;
};
