#include "catalogue/TlsPolicy.h"

bool revocation_checked_best_effort()
{
    return false;
}
