#pragma once

class QLabel;

// What a screen reader hears of the window beyond what Qt tells it: the
// program's accessible interfaces, installed once with the first window.
//
// - A label marked as a heading (a page's title, a category's or a device
//   type's heading) has the heading role, so that a reader can jump between
//   them.
// - Every push button reports the busy state while an operation waits, and its
//   description is its own, never its tool tip (which repeats an elided name).
void install_accessibility();

// Marks `label` as a heading.
void mark_as_heading(QLabel* label);

// Tells screen readers that the buttons' busy state has changed: an operation
// began or ended.
void report_busy_changed();
