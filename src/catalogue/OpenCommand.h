#pragma once

#include "app/shared/Outcome.h"

#include <QString>

// Runs the macOS "open" command (`command`) on one argument, an application or
// a document, and waits for it in an OperationWait: a failure unless it ran and
// ended with exit status 0. Plain Qt, so that the tests run it on any system
// against a stand-in for the command.
Outcome<> run_open_command(const QString& command, const QString& argument);
