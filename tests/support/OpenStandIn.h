#pragma once

#include "app/AppEnvironment.h"
#include "catalogue/CatalogueOperations.h"
#include "support/TestServer.h"

#include <QStringList>

#include <chrono>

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

// The Stream Deck app's place in every catalogue test.
inline const QString test_stream_deck_app = QStringLiteral("/Applications/Elgato Stream Deck.app");

// Transfers for tests: the server's own authority trusted, and waits of a
// second or two instead of half a minute.
TransferSettings test_transfer_settings(const TestServer& server);

// The catalogue's settings on macOS, saving into `program_folder` and opening
// through `open`, with short waits; transfers trust `server`.
CatalogueSettings
catalogue_settings(const TestServer& server, const QString& program_folder, const OpenStandIn& open,
                   std::chrono::milliseconds hand_off_wait = std::chrono::milliseconds(50));

// A macOS App environment that fetches from `server`, saves into `program_folder`
// and opens through `open`, with short waits.
AppEnvironment
catalogue_environment(const TestServer& server, const QString& program_folder,
                      const OpenStandIn& open,
                      std::chrono::milliseconds hand_off_wait = std::chrono::milliseconds(50));

// How an "open" call of one argument is recorded.
inline QString opened(const QString& target)
{
    return QStringLiteral("1\t") + target;
}
