#include "support/OpenStandIn.h"

#include <QFile>
#include <QFileInfo>

OpenStandIn::OpenStandIn(const QString& where) : folder(where)
{
    QFile::copy(QStringLiteral(OPEN_STAND_IN), command());
}

QString OpenStandIn::command() const
{
    // Named "open", with the program's own ending where the system wants one.
    const QString suffix = QFileInfo(QStringLiteral(OPEN_STAND_IN)).suffix();
    return folder + QStringLiteral("/open") + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

namespace {

QList<QStringList> recorded_calls(const QString& folder)
{
    QFile calls(folder + QStringLiteral("/open_calls.txt"));
    QList<QStringList> result;
    if (calls.open(QIODevice::ReadOnly))
        for (const QByteArray& line : calls.readAll().split('\n'))
            if (!line.isEmpty())
                result << QString::fromUtf8(line).split(u'\t');
    return result;
}

} // namespace

QStringList OpenStandIn::calls() const
{
    QStringList result;
    for (const QStringList& call : recorded_calls(folder))
        result << call.value(0) + u'\t' + call.value(1);
    return result;
}

QList<double> OpenStandIn::call_times() const
{
    QList<double> times;
    for (const QStringList& call : recorded_calls(folder))
        times << call.value(2).toDouble();
    return times;
}

void OpenStandIn::set_exit_statuses(const QList<int>& statuses)
{
    QFile file(folder + QStringLiteral("/exit_statuses"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the stand-in's exit statuses");
    for (int status : statuses)
        file.write(QByteArray::number(status) + '\n');
}
