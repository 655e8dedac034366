#pragma once

#include <QString>

class QWidget;

// What a screen reader hears of the window beyond what Qt tells it: the
// program's accessible interfaces, installed once with the first window.
//
// - A HeadingLabel has the heading role, so that a reader can jump between
//   headings.
// - An ActionButton (and so a NameButton) reports the busy state while an
//   operation waits, and its description is its own, never its tool tip (which
//   repeats an elided name).
//
// Qt asks the factories for an object's own class first, then for its base
// classes: the program's classes are its own, so Qt's interfaces for QLabel and
// QPushButton stay as they are for every other widget.
void install_accessibility();

// Tells screen readers that the buttons' busy state has changed: an operation
// began or ended.
void report_busy_changed();

// Tells a screen reader `message` at once, from `source`, where the Qt in use
// can (6.8 and later). With an older Qt a widget tells what happens through its
// own description, which the bridges pass on.
void announce(QWidget* source, const QString& message);
