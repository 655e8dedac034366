#pragma once

#include "app/shared/Outcome.h"
#include "app/shared/System.h"
#include "catalogue/DownloadStage.h"
#include "catalogue/FileWriter.h"
#include "catalogue/HandOff.h"
#include "catalogue/Manifest.h"
#include "catalogue/client/ContentClient.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the catalogue takes from the computer it runs on, beside the system and
// the Stream Deck app's place. Each default is the program's own; the program
// changes only the folders, tests change what they need.
struct CatalogueSettings {
    // Where downloads are saved: the program's own folder where it can take a
    // file and is no app bundle, else the user's Downloads folder.
    QString program_folder;
    QString downloads_folder;
    HandOffSettings hand_off;
    TransferSettings transfer;
    // The kind of temporary file downloads are written to; tests force the
    // named kind that macOS uses.
    FileWriter::Temporary temporary_files = FileWriter::Temporary::best;
};

// What a page shows of a download while it runs and while its file is handed
// over: the file's name, how far it has come, and its stage, which is `ended`
// once, at its end, well or badly (a download refused before it began, too);
// `end` says which then.
struct DownloadStatus {
    QString file_name;
    TransferProgress progress;
    DownloadStage stage = DownloadStage::receiving;
    DownloadEnd end = DownloadEnd::failed;
};
using DownloadObserver = std::function<void(const DownloadStatus&)>;
// Hands a saved file to the Stream Deck app, as CatalogueOperations::open_file
// does; the window hands it through its own open_file.
using FileHandOff = std::function<Outcome<>(const QString& file_path)>;

// The catalogue's work, free of widgets: manifests from the content server,
// downloads, and the hand-off to the Stream Deck app. Each operation prints its
// own diagnostic lines. `system` names saved files and chooses the hand-off;
// `stream_deck_app` is absent on a system the program does not support.
class CatalogueOperations {
public:
    CatalogueOperations(CatalogueSettings settings, System system,
                        std::optional<QString> stream_deck_app);
    ~CatalogueOperations();

    // The parsed manifest at `url`, or no data after a failure.
    std::optional<Manifest> get_manifest(const QString& url);

    // Downloads `url` into the download folder under the file value's last
    // component, then hands the file to the Stream Deck app through `open_with`,
    // or open_file() when none is given. `observer` hears how far the download
    // has come.
    void save_and_open_file(const QString& filename, const QString& url,
                            const DownloadObserver& observer = {},
                            const FileHandOff& open_with = {});

    // Starts the Stream Deck app, waits, and opens `file_path` with it.
    Outcome<> open_file(const QString& file_path);

private:
    ContentClient& client();

    CatalogueSettings settings;
    System system;
    HandOff hand_off;
    std::unique_ptr<ContentClient> content_client; // made on first use: start-up needs no network
};
