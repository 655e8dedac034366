#pragma once

class QBoxLayout;
class QVBoxLayout;
class QWidget;

// Adds a long list of widgets to a column in batches of a few dozen, each
// batch a widget of its own. Qt clips and repaints a widget against each of
// its siblings in turn, so ten thousand buttons under one parent cost time
// that grows with the square of their number (most of a 10,000-entry page's
// first paint); in batches, no widget has more than a few dozen siblings. The
// batches keep the column's spacing, so the page looks the same.
class WidgetBatches {
public:
    explicit WidgetBatches(QBoxLayout* target) : column(target) {}

    void add(QWidget* widget);

private:
    static constexpr int widgets_per_batch = 64;

    QBoxLayout* column;
    QVBoxLayout* batch = nullptr;
    int in_batch = 0;
};
