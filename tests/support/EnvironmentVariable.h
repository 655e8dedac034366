#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// Sets or unsets an environment variable for as long as it lives, then puts
// back what was there.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* variable, const std::optional<QString>& value)
        : name(variable),
          before(qEnvironmentVariableIsSet(variable) ? std::optional<QByteArray>(qgetenv(variable))
                                                     : std::nullopt)
    {
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~EnvironmentVariable()
    {
        if (before)
            qputenv(name, *before);
        else
            qunsetenv(name);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* name;
    std::optional<QByteArray> before;
};
