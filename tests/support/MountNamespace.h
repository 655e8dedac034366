#pragma once

#include <QString>

// A small file system for tests that need a disk to fill up: a tmpfs of
// `bytes` mounted at `folder`, in a mount namespace of this process alone, so
// that nothing outside the test sees it. Linux only, and only for root; the
// text says why not where it cannot be had, for the test to skip with, and is
// empty once it is mounted. `read_only`: one that takes no file at all.
QString mount_small_file_system(const QString& folder, qint64 bytes, bool read_only = false);
void unmount_small_file_system(const QString& folder);
