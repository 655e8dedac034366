#include "support/HandOffStandIn.h"

#include <QFile>

OpenStandIn::OpenStandIn(const QString& stand_in_folder) : folder(stand_in_folder)
{
    QFile::copy(QStringLiteral(FAKE_OPEN_PROGRAM), command());
}

QString OpenStandIn::command() const
{
    return folder + QStringLiteral("/" FAKE_OPEN_NAME);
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

AppEnvironment catalogue_environment(const ContentServer& server, const QString& program_folder,
                                     const OpenStandIn& open,
                                     std::chrono::milliseconds hand_off_wait)
{
    AppEnvironment environment(PlatformLocations{QString(), QString(), test_stream_deck_app},
                               QStringLiteral("Darwin"));
    environment.content_origin = server.origin();
    environment.program_folder = program_folder;
    environment.open_command = open.command();
    environment.hand_off_wait = hand_off_wait;
    environment.idle_limit = std::chrono::seconds(1);
    return environment;
}
