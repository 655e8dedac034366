#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <vector>

class QKeyEvent;
class QWidget;

// The arrow keys, Home and End across a catalogue page's entries, which stand
// in columns (a list is one column). Up and Down move within a column; Left and
// Right go to the neighbouring column's entry nearest at the same height,
// passing over columns without entries, or, in a list, to the neighbouring
// entry. Home and End go to the first and last entry. Left and Right follow the
// page's direction: in a right-to-left layout the next column stands on the
// left. Tab is left as it was.
class CatalogueKeys : public QObject {
    Q_OBJECT

public:
    enum class Arrangement { columns, list };

    CatalogueKeys(Arrangement entries_stand, QObject* parent);

    // `column` counts from 0 in the manifest's order; entries are added top down.
    void add(int column, QWidget* entry);
    bool holds(const QWidget* widget) const { return places.contains(widget); }
    // Keys go to the focused widget alone: only the focused entry is watched,
    // so that the other entries' events pass through no filter.
    void follow(QWidget* focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Place {
        int column = 0;
        int index = 0;
    };
    // Where `key` moves from `from`; `from` itself where it leads nowhere, null
    // for a key that is not ours.
    QWidget* move_from(QWidget* from, const QKeyEvent& key) const;
    QWidget* in_neighbouring_column(QWidget* from, const Place& place, bool next) const;

    Arrangement arrangement;
    std::vector<std::vector<QWidget*>> columns;
    QHash<const QWidget*, Place> places;
    QPointer<QWidget> focused_entry;
};
