#pragma once

#include <chrono>

// Qt's threads are detached: QThread::wait() returns before the system thread
// has finished exiting, and OpenSSL frees its per-thread state only then. A test
// program that ends while the thread of a destroyed QNetworkAccessManager is
// still exiting makes LeakSanitizer report that state as lost. ContentServer,
// whose control channel is such a manager, therefore notes the running threads
// when it is made and waits, when it goes, until no more are running.
namespace ThreadCount {

// The threads this process runs, or -1 where the system does not tell.
int running();

// Waits until at most `count` threads run. False if that takes longer than
// `limit`; true at once where the system does not tell.
bool wait_until_at_most(int count, std::chrono::milliseconds limit);

} // namespace ThreadCount
