#pragma once

#include <functional>

// The system's requests to end the program, heard so that they end it as
// closing its window does: a running transfer stops, nothing partial stays.
// POSIX: SIGINT, SIGTERM and SIGHUP. Windows: the console's Ctrl+C, Ctrl+Break
// and close events, and the session's end (log-off, shut-down) where a console
// hears it; a session's end reaching the window is Qt's, and a download's
// temporary file there is deleted with its handle in any case.

// From now on each request calls `on_request`, from whatever thread the system
// uses: it may only post work to the GUI thread. On Windows call it after
// AttachConsole, which resets the console's handlers.
void listen_for_shutdown_requests(std::function<void()> on_request);

// Tells a Windows console handler waiting for the end of the program's
// clean-up that it is over: Windows ends the process once the handler returns.
void shutdown_requests_done();

// The signal that asked the program to end (POSIX), or 0.
int shutdown_signal();
