#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A stand-in for the macOS "open" command: a real program, copied into `folder`,
// that records each call and ends with the exit statuses it is given.
class OpenStandIn {
public:
    explicit OpenStandIn(const QString& folder);

    QString command() const;
    // One "argument count<TAB>first argument" per call, oldest first.
    QStringList calls() const;
    // When each call began, in seconds.
    QList<double> call_times() const;
    // Exit status of the first, second, ... call; 0 for calls beyond the list.
    void set_exit_statuses(const QList<int>& statuses);

private:
    QString folder;
};

// How an "open" call of one argument is recorded.
inline QString opened(const QString& target)
{
    return QStringLiteral("1\t") + target;
}
