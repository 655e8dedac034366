#include "catalogue/CatalogueOperations.h"

#include "app/Diagnostics.h"
#include "app/PlatformLocations.h"
#include "catalogue/ContentUrls.h"
#include "catalogue/DownloadFolder.h"
#include "catalogue/LocalWait.h"
#include "catalogue/SavedFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace {

const QString download_failed = QStringLiteral("Failed to download the file. Error: ");

const QByteArray user_agent_header = QByteArrayLiteral("User-Agent: ") + browser_user_agent;

bool is_stream_deck_content(const QString& path)
{
    return path.endsWith(QLatin1String(".streamDeckProfile"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".streamDeckIconPack"), Qt::CaseInsensitive);
}

// Runs the macOS "open" command on one argument and waits for its exit status.
Outcome<> run_open(const QString& command, const QString& argument)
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
        return Failure{QStringLiteral("the program is closing")};
    }
    if (process.error() == QProcess::FailedToStart)
        return Failure{QStringLiteral("cannot run ") + command + QStringLiteral(": ") +
                       process.errorString()};
    if (process.exitStatus() != QProcess::NormalExit)
        return Failure{QStringLiteral("\"open ") + argument + QStringLiteral("\" crashed")};
    if (process.exitCode() != 0)
        return Failure{QStringLiteral("\"open ") + argument +
                       QStringLiteral("\" ended with exit status ") +
                       QString::number(process.exitCode())};
    return {};
}

// A download's file: written to a temporary file beside it as the body arrives,
// and put in place only once the whole body is there. Until then an earlier copy
// stays as it was, and a failure leaves nothing behind.
class SavedFile : public DownloadTarget {
public:
    SavedFile(const QString& download_folder, Outcome<QString> saved_name)
        : folder(download_folder), name(std::move(saved_name)),
          path(name ? QDir::toNativeSeparators(QDir(folder).filePath(name.value())) : QString())
    {
    }

    const QString& local_path() const { return path; }

    Outcome<> open() override
    {
        if (!name)
            return Failure{name.reason()};
        if (folder.isEmpty())
            return Failure{QStringLiteral("there is no folder to save downloads in")};
        // The name is a plain one; this holds it to the download folder all the same.
        if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath())
            return Failure{u'"' + name.value() +
                           QStringLiteral("\" does not name a file in the download folder")};
        file.setFileName(path);
        if (!file.open(QIODevice::WriteOnly))
            return Failure{file.errorString()};
        return {};
    }

    Outcome<> write(QByteArrayView piece) override
    {
        if (file.write(piece.data(), piece.size()) != piece.size())
            return Failure{file.errorString()};
        return {};
    }

    Outcome<> commit()
    {
        if (!file.commit())
            return Failure{file.errorString()};
        return {};
    }

private:
    QString folder;
    Outcome<QString> name;
    QString path;
    QSaveFile file;
};

} // namespace

CatalogueOperations::CatalogueOperations(CatalogueSettings given) : settings(std::move(given)) {}

CatalogueOperations::~CatalogueOperations() = default;

ContentClient& CatalogueOperations::client()
{
    if (!content_client)
        content_client = std::make_unique<ContentClient>(settings.transfer_limits);
    return *content_client;
}

std::optional<Manifest> CatalogueOperations::get_manifest(const QString& url)
{
    const Outcome<QByteArray> answer =
        client().fetch(url, {QByteArrayLiteral("Accept: application/json"), user_agent_header});
    if (!answer) {
        print_line(QStringLiteral("Failed to retrieve the file. Error: ") + answer.reason());
        return std::nullopt;
    }
    std::optional<Manifest> manifest = Manifest::parse(answer.value());
    if (!manifest)
        print_line(QStringLiteral("Failed to decode JSON from the response."));
    return manifest;
}

void CatalogueOperations::save_and_open_file(const QString& filename, const QString& url,
                                             const DownloadObserver& observer)
{
    if (url.isEmpty()) {
        print_line(download_failed + u'"' + filename +
                   QStringLiteral("\" does not make a valid address"));
        return;
    }
    const Outcome<QString> name = saved_file_name(filename, settings.system);
    SavedFile saved(download_folder(settings.program_folder, settings.downloads_folder), name);
    const QString shown_name = name ? name.value() : filename;
    const auto report = [&observer, &shown_name](TransferProgress progress, bool running) {
        if (observer)
            observer(DownloadStatus{shown_name, progress, running});
    };

    report({}, true);
    Outcome<> downloaded =
        client().download(url, {user_agent_header}, saved,
                          [&report](TransferProgress progress) { report(progress, true); });
    if (downloaded)
        downloaded = saved.commit();
    report({}, false);
    if (!downloaded) {
        print_line(download_failed + downloaded.reason());
        return;
    }

    const QString& local_file = saved.local_path();
    if (!QFileInfo::exists(local_file)) {
        print_line(QStringLiteral("File not found after download attempt: ") + local_file);
        return;
    }
    print_line(QStringLiteral("File successfully downloaded and saved as ") + local_file);
    if (const Outcome<> handed_over = open_file(local_file); !handed_over)
        print_line(download_failed + handed_over.reason());
}

Outcome<> CatalogueOperations::open_file(const QString& file_path)
{
    // Opening a file with the system's handler runs it if it is a program or a
    // script: only Stream Deck content is handed over.
    if (!is_stream_deck_content(file_path)) {
        print_line(QStringLiteral("Not opened, not a Stream Deck profile or icon pack: ") +
                   file_path);
        return {};
    }

    const System system = settings.system;
    if (system == System::other) {
        print_line(unsupported_system_notice);
        return {};
    }
    if (!settings.stream_deck_app)
        return Failure{QStringLiteral("the Stream Deck app's location is not known")};

    const auto open = [this, system](const QString& target) {
        return system == System::windows ? settings.shell_open(target)
                                         : run_open(settings.open_command, target);
    };
    if (Outcome<> started = open(*settings.stream_deck_app); !started)
        return started;
    if (!LocalWait::pause(settings.hand_off_wait))
        return Failure{QStringLiteral("the program is closing")};
    return open(file_path);
}
