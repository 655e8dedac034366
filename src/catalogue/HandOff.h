#pragma once

#include "app/shared/Outcome.h"
#include "app/shared/System.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Asks the system to open an application or a document with its handler.
using SystemOpen = std::function<Outcome<>(const QString& target)>;

// The Windows shell's open action (ShellOpen.h), as the hand-off asks it on Windows.
Outcome<> open_with_the_windows_shell(const QString& target);

// How the hand-off is made. Each default is the program's own; tests change
// what they need.
struct HandOffSettings {
    // The pause between starting the Stream Deck app and handing it a file.
    std::chrono::milliseconds wait{3000};
    // macOS: the command that opens an application or a file.
    QString open_command = QStringLiteral("/usr/bin/open");
    // Windows: the shell's open action.
    SystemOpen shell_open = open_with_the_windows_shell;
};

// How a saved file reaches the Stream Deck app: the system is asked to open the
// app, then, after a pause, the file, as a double-click would, and the app
// imports it. Each system is asked its own way: Windows through its shell
// (ShellOpen), macOS by running "open" (OpenCommand); on any other system the
// notice is printed and nothing is opened.
class HandOff {
public:
    HandOff(System system, std::optional<QString> stream_deck_app, HandOffSettings settings);

    // Starts the Stream Deck app, waits, and opens `file_path` with it.
    Outcome<> open_file(const QString& file_path) const;

private:
    Outcome<> ask_system_to_open(const QString& target) const;

    System system;
    // Absent on a system the program does not support.
    std::optional<QString> stream_deck_app;
    HandOffSettings settings;
};
