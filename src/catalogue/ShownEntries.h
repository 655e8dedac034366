#pragma once

#include "app/shared/Diagnostics.h"

#include <QString>

// A page builds at most this many entries, the first in manifest order, each a
// widget or a column of its own (a pack's or a profile's button, a category's
// column and heading, a device type's heading): the largest manifest allowed
// (1 MiB) can name about 93,000 packs or 96,000 empty categories, whose page
// would take minutes and more than a gigabyte to build.
inline constexpr qsizetype entries_shown_at_most = 10000;

// Says once, for a page whose manifest names more, how many it leaves out.
inline void report_entries_not_shown(qsizetype total)
{
    if (total > entries_shown_at_most)
        print_line(QStringLiteral("Only the first %1 of %2 entries are shown.")
                       .arg(entries_shown_at_most)
                       .arg(total));
}
