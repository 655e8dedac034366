#include "catalogue/CatalogueOperations.h"

#include "app/shared/Diagnostics.h"
#include "app/shared/FsPath.h"
#include "catalogue/ContentUrls.h"
#include "catalogue/DownloadFolder.h"
#include "catalogue/FileWriter.h"
#include "catalogue/SavedFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

const QString download_failed = QStringLiteral("Failed to download the file. Error: ");

const QByteArray user_agent_header = QByteArrayLiteral("User-Agent: ") + browser_user_agent;

// Letter case as ASCII has it alone: Unicode's case folding would take the
// Kelvin sign for a "k" and the long s for an "s", endings that no system
// gives to the Stream Deck app.
bool ends_with_ascii_case_insensitive(const QString& text, QLatin1String ending)
{
    if (text.size() < ending.size())
        return false;
    const QStringView tail = QStringView(text).right(ending.size());
    for (qsizetype i = 0; i < ending.size(); ++i) {
        char16_t c = tail[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        char16_t wanted = static_cast<unsigned char>(ending[i].toLatin1());
        if (wanted >= u'A' && wanted <= u'Z')
            wanted = static_cast<char16_t>(wanted - u'A' + u'a');
        if (c != wanted)
            return false;
    }
    return true;
}

// Only what the Stream Deck app imports is saved: any other name could be a
// program, a library beside the program or a script that the system's handler
// would run.
bool is_stream_deck_content(const QString& name)
{
    return ends_with_ascii_case_insensitive(name, QLatin1String(".streamDeckProfile")) ||
           ends_with_ascii_case_insensitive(name, QLatin1String(".streamDeckIconPack"));
}

// A download's file, written by FileWriter: put in place only once the whole
// body is there. Until then an earlier copy stays as it was, and a failure
// leaves nothing behind.
class SavedFile : public DownloadTarget {
public:
    SavedFile(const QString& download_folder, Outcome<QString> saved_name,
              FileWriter::Temporary temporary)
        : folder(download_folder), name(std::move(saved_name)),
          path(name ? QDir::toNativeSeparators(QDir(folder).filePath(name.value())) : QString()),
          kind(temporary)
    {
    }

    const QString& local_path() const { return path; }
    // Where the file went, found through the folder the writer held (which may
    // have moved); unknown where the system cannot tell.
    const FileWriter::Saved& where_saved() const { return writer.saved(); }
    QString path_in(const std::filesystem::path& saved_folder) const
    {
        return QDir::toNativeSeparators(QDir(from_fs_path(saved_folder)).filePath(name.value()));
    }

    Outcome<> open() override
    {
        if (!name)
            return Failure{name.reason()};
        // The name is a plain one; this holds it to the download folder all the same.
        if (QFileInfo(path).absolutePath() != QFileInfo(folder).absoluteFilePath())
            return Failure{u'"' + name.value() +
                           QStringLiteral("\" does not name a file in the download folder")};
        return checked(writer.open(to_fs_path(folder), to_fs_path(name.value()), kind));
    }

    Outcome<> write(QByteArrayView piece) override
    {
        return checked(writer.write(piece.data(), static_cast<std::size_t>(piece.size())));
    }

    Outcome<> commit(qint64 size) override
    {
        return checked(writer.commit(static_cast<std::uint64_t>(size)));
    }

private:
    static Outcome<> checked(const std::error_code& error)
    {
        if (error)
            return Failure{system_error_text(error)};
        return {};
    }

    QString folder;
    Outcome<QString> name;
    QString path;
    FileWriter::Temporary kind;
    FileWriter writer;
};

} // namespace

CatalogueOperations::CatalogueOperations(CatalogueSettings given, System running_system,
                                         std::optional<QString> stream_deck_app)
    : settings(std::move(given)), system(running_system),
      hand_off(running_system, std::move(stream_deck_app), settings.hand_off)
{
}

CatalogueOperations::~CatalogueOperations() = default;

ContentClient& CatalogueOperations::client()
{
    if (!content_client)
        content_client = std::make_unique<ContentClient>(settings.transfer);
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
                                             const DownloadObserver& observer,
                                             const FileHandOff& open_with)
{
    QString shown_name = filename;
    DownloadEnd end = DownloadEnd::failed;
    const auto report = [&observer, &shown_name, &end](TransferProgress progress,
                                                       DownloadStage stage) {
        if (observer)
            observer(DownloadStatus{shown_name, progress, stage, end});
    };
    // The page tells how the download ended, however it ends: a download refused
    // before it began too.
    const auto end_report = qScopeGuard([&report] { report({}, DownloadStage::ended); });

    if (url.isEmpty()) {
        print_line(download_failed + u'"' + filename +
                   QStringLiteral("\" does not make a valid address"));
        return;
    }
    Outcome<QString> name = saved_file_name(filename, system);
    if (name && !is_stream_deck_content(name.value())) {
        print_line(download_failed + u'"' + name.value() +
                   QStringLiteral("\" is not a Stream Deck profile or icon pack"));
        return;
    }
    const QString folder = download_folder(settings.program_folder, settings.downloads_folder);
    if (const Outcome<> usable = check_download_folder(folder, system); !usable) {
        print_line(download_failed + usable.reason());
        return;
    }
    if (name) {
        const std::variant<QString, NoFittingName> fitting =
            name_fitting(name.value(), FileWriter::room_for_name(to_fs_path(folder)));
        if (const auto* no_fit = std::get_if<NoFittingName>(&fitting)) {
            print_line(download_failed +
                       (*no_fit == NoFittingName::no_room
                            ? QStringLiteral("the folder ") + folder +
                                  QStringLiteral(" leaves no room for a file name")
                            : u'"' + name.value() +
                                  QStringLiteral("\" is too long for the file system of ") +
                                  folder));
            return;
        }
        name = std::get<QString>(fitting);
    }
    SavedFile saved(folder, name, settings.temporary_files);
    if (name)
        shown_name = name.value();

    report({}, DownloadStage::receiving);
    const Outcome<> downloaded =
        client().download(url, {user_agent_header}, saved, [&report](TransferProgress progress) {
            report(progress, DownloadStage::receiving);
        });
    if (!downloaded) {
        print_line(download_failed + downloaded.reason());
        return;
    }

    // A folder renamed or replaced during the download has the file where it
    // went; a path longer than the system takes is no sign of a missing file.
    const FileWriter::Saved& where = saved.where_saved();
    if (where.known && where.found && where.folder.empty()) {
        print_line(download_failed + QStringLiteral("the folder ") + folder +
                   QStringLiteral(" moved during the download, and the file with it"));
        return;
    }
    const QString local_file =
        where.folder.empty() ? saved.local_path() : saved.path_in(where.folder);
    if (where.known ? !where.found : !QFileInfo::exists(local_file)) {
        print_line(QStringLiteral("File not found after download attempt: ") + local_file);
        return;
    }
    print_line(QStringLiteral("File successfully downloaded and saved as ") + local_file);
    end = DownloadEnd::saved;
    report({}, DownloadStage::handing_over);
    const Outcome<> handed_over = open_with ? open_with(local_file) : open_file(local_file);
    if (!handed_over)
        print_line(download_failed + handed_over.reason());
    else
        end = DownloadEnd::handed_over;
}

Outcome<> CatalogueOperations::open_file(const QString& file_path)
{
    return hand_off.open_file(file_path);
}
