#include "app/App.h"
#include "app/Diagnostics.h"
#include "app/SystemName.h"
#include "catalogue/ContentClient.h"
#include "catalogue/ContentServer.h"
#include "catalogue/LocalWait.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Manifests are small; anything near this is not one.
constexpr qint64 manifest_size_limit = 16 * 1024 * 1024;

const QString download_failed = QStringLiteral("Failed to download the file. Error: ");

QUrl address(const QString& url)
{
    return QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
}

// The last component of a file value; "/" and "\" both separate components.
QString last_component(const QString& file_value)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return file_value.split(separators).last();
}

bool is_stream_deck_content(const QString& path)
{
    return path.endsWith(QLatin1String(".streamDeckProfile"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".streamDeckIconPack"), Qt::CaseInsensitive);
}

// Runs the macOS "open" command on one argument and waits for its exit status.
QString run_open(const QString& command, const QString& argument)
{
    // The wait outlives the process, whose end it hears of.
    LocalWait wait;
    QProcess process;
    QObject::connect(&process, &QProcess::finished, [&wait] { wait.finish(); });
    QObject::connect(&process, &QProcess::errorOccurred, [&wait](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            wait.finish();
    });
    // An argument list, never a shell: spaces and quotes in paths mean nothing.
    process.start(command, QStringList{argument});
    if (!wait.run()) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("the program is closing");
    }
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("cannot run ") + command + QStringLiteral(": ") +
               process.errorString();
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("\"open ") + argument + QStringLiteral("\" crashed");
    if (process.exitCode() != 0)
        return QStringLiteral("\"open ") + argument + QStringLiteral("\" ended with exit status ") +
               QString::number(process.exitCode());
    return QString();
}

} // namespace

std::optional<Manifest> App::get_manifest(const QString& url)
{
    const ContentClient::Answer answer = content_client().fetch(
        address(url),
        {{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")},
         {QByteArrayLiteral("User-Agent"), browser_user_agent}},
        manifest_size_limit);
    if (!answer.body) {
        print_line(QStringLiteral("Failed to retrieve the file. Error: ") + answer.error);
        return std::nullopt;
    }
    std::optional<Manifest> manifest = parse_manifest(*answer.body);
    if (!manifest)
        print_line(QStringLiteral("Failed to decode JSON from the response."));
    return manifest;
}

void App::save_and_open_file(const QString& filename, const QString& url)
{
    // Always directly in the program folder, whatever folders the value names.
    const QString name = last_component(filename);
    const QString local_file =
        QDir::toNativeSeparators(QDir(environment.program_folder).filePath(name));
    QString names_no_file;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        names_no_file = u'"' + filename + QStringLiteral("\" does not name a file");

    const QString error = content_client().download(
        address(url), {{QByteArrayLiteral("User-Agent"), browser_user_agent}}, local_file,
        names_no_file);
    if (!error.isEmpty()) {
        print_line(download_failed + error);
        return;
    }
    if (!QFileInfo::exists(local_file)) {
        print_line(QStringLiteral("File not found after download attempt: ") + local_file);
        return;
    }
    print_line(QStringLiteral("File successfully downloaded and saved as ") + local_file);
    if (const QString hand_off_error = open_file(local_file); !hand_off_error.isEmpty())
        print_line(download_failed + hand_off_error);
}

QString App::open_file(const QString& file_path)
{
    // Opening a file with the system's handler runs it if it is a program or a
    // script: only Stream Deck content is handed over.
    if (!is_stream_deck_content(file_path)) {
        print_line(QStringLiteral("Not opened, not a Stream Deck profile or icon pack: ") +
                   file_path);
        return QString();
    }

    const QString& system = environment.system_name;
    if (system != windows_system_name && system != macos_system_name) {
        print_line(unsupported_system_notice);
        return QString();
    }
    if (!environment.locations)
        return QStringLiteral("the Stream Deck app's location is not known");

    const auto open = [&](const QString& target) {
        return system == windows_system_name ? environment.shell_open(target)
                                             : run_open(environment.open_command, target);
    };
    if (QString error = open(environment.locations->stream_deck_app); !error.isEmpty())
        return error;
    if (!LocalWait::pause(environment.hand_off_wait))
        return QStringLiteral("the program is closing");
    return open(file_path);
}
