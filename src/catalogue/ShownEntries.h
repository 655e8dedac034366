#pragma once

#include "app/shared/Diagnostics.h"

#include <QString>

// A page shows at most this many buttons, the first in manifest order: the
// largest manifest allowed (1 MiB) can name about 93,000 packs, whose page would
// take half a minute and more than a gigabyte to build.
inline constexpr qsizetype entries_shown_at_most = 10000;

// Says once, for a page whose manifest names more, how many it leaves out.
inline void report_entries_not_shown(qsizetype total)
{
    if (total > entries_shown_at_most)
        print_line(QStringLiteral("Only the first %1 of %2 entries are shown.")
                       .arg(entries_shown_at_most)
                       .arg(total));
}
