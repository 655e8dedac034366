#include "catalogue/CatalogueKeys.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

CatalogueKeys::CatalogueKeys(Arrangement entries_stand, QObject* parent)
    : QObject(parent), arrangement(entries_stand)
{
}

void CatalogueKeys::add(int column, QWidget* entry)
{
    if (static_cast<int>(columns.size()) <= column)
        columns.resize(static_cast<std::size_t>(column) + 1);
    std::vector<QWidget*>& entries = columns[static_cast<std::size_t>(column)];
    places.insert(entry, Place{column, static_cast<int>(entries.size())});
    entries.push_back(entry);
}

void CatalogueKeys::follow(QWidget* focused)
{
    if (focused_entry == focused)
        return;
    if (focused_entry)
        focused_entry->removeEventFilter(this);
    focused_entry = holds(focused) ? focused : nullptr;
    if (focused_entry)
        focused_entry->installEventFilter(this);
}

bool CatalogueKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* from = static_cast<QWidget*>(watched);
    QWidget* to = move_from(from, *static_cast<QKeyEvent*>(event));
    if (!to)
        return QObject::eventFilter(watched, event);
    // A key that leads nowhere is taken too: a button would pass it on as Tab.
    if (to != from)
        to->setFocus(Qt::OtherFocusReason);
    return true;
}

QWidget* CatalogueKeys::move_from(QWidget* from, const QKeyEvent& key) const
{
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return nullptr;
    const auto found = places.constFind(from);
    if (found == places.cend())
        return nullptr;
    const Place place = found.value();
    const std::vector<QWidget*>& column = columns[static_cast<std::size_t>(place.column)];
    const auto at = [&column, from](int index) {
        return index >= 0 && index < static_cast<int>(column.size())
                   ? column[static_cast<std::size_t>(index)]
                   : from;
    };
    const bool right_to_left = from->layoutDirection() == Qt::RightToLeft;
    switch (key.key()) {
    case Qt::Key_Up:
        return at(place.index - 1);
    case Qt::Key_Down:
        return at(place.index + 1);
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool next = (key.key() == Qt::Key_Right) != right_to_left;
        if (arrangement == Arrangement::list)
            return at(place.index + (next ? 1 : -1));
        return in_neighbouring_column(from, place, next);
    }
    case Qt::Key_Home:
        for (const std::vector<QWidget*>& entries : columns)
            if (!entries.empty())
                return entries.front();
        return from;
    case Qt::Key_End:
        for (auto entries = columns.crbegin(); entries != columns.crend(); ++entries)
            if (!entries->empty())
                return entries->back();
        return from;
    default:
        return nullptr;
    }
}

QWidget* CatalogueKeys::in_neighbouring_column(QWidget* from, const Place& place, bool next) const
{
    const int step = next ? 1 : -1;
    int column = place.column + step;
    while (column >= 0 && column < static_cast<int>(columns.size()) &&
           columns[static_cast<std::size_t>(column)].empty())
        column += step;
    if (column < 0 || column >= static_cast<int>(columns.size()))
        return from;
    // The same height on the page: the entry whose middle is nearest to this
    // one's, the upper of two as near.
    QWidget* page = from->window();
    const auto middle = [page](const QWidget* entry) {
        return entry->mapTo(page, QPoint(0, entry->height() / 2)).y();
    };
    const int height = middle(from);
    const std::vector<QWidget*>& entries = columns[static_cast<std::size_t>(column)];
    return *std::min_element(entries.cbegin(), entries.cend(),
                             [&middle, height](const QWidget* a, const QWidget* b) {
                                 return qAbs(middle(a) - height) < qAbs(middle(b) - height);
                             });
}
