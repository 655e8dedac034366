#include "support/PathLimit.h"

#ifdef _WIN32
std::optional<long> path_limit(const QString&)
{
    return std::nullopt;
}
#else
#include <QFile>

#include <unistd.h>

std::optional<long> path_limit(const QString& folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_PATH_MAX);
    if (limit <= 0)
        return std::nullopt;
    return limit;
}
#endif
