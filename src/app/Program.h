#pragma once

#include "app/AppEnvironment.h"

#include <functional>

class App;

// The whole program, from start-up to the window's close: what main() runs.
// Returns the event loop's return code, the process's exit status; a signal
// that asked the program to end ends it as that signal would, once it has
// cleaned up.
//
// `environment` makes App's environment, the computer's own when empty; once
// the window shows, `started` runs in the event loop. Tests use both to run the
// real start-up and end around an operation of their choice.
int run_program(int argc, char* argv[], const std::function<AppEnvironment()>& environment = {},
                const std::function<void(App&)>& started = {});
