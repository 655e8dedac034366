#pragma once

#include <QEventLoop>
#include <QObject>

#include <chrono>

// The program waits for the network, for "open" and for the hand-off's pause
// inside the click that asked for them, in a local event loop. Meanwhile the
// window repaints and shows a wait cursor, but takes no clicks or keys: they are
// dropped, not queued, so that nothing the user pressed in impatience runs later.
//
// A close request is the exception: closing the window, or the system asking the
// program to quit, ends the wait at once. The window is then closed as soon as
// the operation has unwound, and no later wait starts.
//
// One operation at a time: while a wait runs, the program's operations do
// nothing (running() tells them), whatever asks for them: a click that got
// through, an accessibility action, a timer.
//
// The class holds two jobs. An object is one wait: run() until finish();
// pause() is such a wait that a timer finishes. Its static side is the program's own state, which
// every wait shares: the one-operation gate (running()) and the closing flag (closing(),
// request_close()). They live together because each wait opens and closes the
// gate, and a close request must reach every wait that runs.
class OperationWait : public QObject {
    Q_OBJECT

public:
    OperationWait();
    ~OperationWait() override;

    // Runs until finish() is called (at once if it has been already). False when
    // the program is closing instead.
    bool run();
    void finish();

    // A plain pause; false if the program began to close meanwhile.
    static bool pause(std::chrono::milliseconds duration);

    // Whether a close request has ended a wait; the program is on its way out.
    static bool closing();

    // Whether a wait is running: an operation is under way.
    static bool running();

    // Ends every running wait and closes the program's windows, as a close
    // request does: for a signal or the system's shut-down.
    static void request_close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QEventLoop loop;
    bool finished = false;
};
