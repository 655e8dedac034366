#pragma once

// Whether this system's TLS library checks certificate revocation (Schannel on
// Windows does). Where it does, a revocation list that cannot be reached must
// not fail the connection, as in browsers.
bool revocation_checked_best_effort();
