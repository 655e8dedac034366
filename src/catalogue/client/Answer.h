#pragma once

#include "app/shared/Outcome.h"
#include "catalogue/client/TransferSettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <curl/curl.h>

#include <functional>
#include <optional>

// What a transfer's answer has shown so far, heard through curl's header, body
// and progress callbacks, and the rules it must meet to count that curl cannot
// judge itself: a success status, a body within the size limit, and for a
// download the whole file. It knows nothing of how the transfer is run.
class Answer {
public:
    // `easy`: the transfer's handle, asked for what curl has settled (the
    // status, the announced length).
    Answer(CURL* easy, qint64 largest_body);

    // Takes the body of a success answer, piece by piece.
    std::function<Outcome<>(QByteArrayView)> body_sink;
    // Hears how far the body has come, a few times a second.
    std::function<void(TransferProgress)> progress;
    // Set for downloads, which must be whole files (see whole_file()).
    bool whole_file_wanted = false;

    // curl's callbacks; their data is the Answer.
    static size_t on_header(char* data, size_t, size_t size, void* self);
    static size_t on_body(char* data, size_t, size_t size, void* self);
    static int on_progress(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t);

    // Why a callback ended the transfer, if one did.
    const std::optional<Failure>& stopped_by() const { return stopped; }
    bool success_status() const;
    // "404 Not Found": the final status line without its protocol version.
    QString status_text() const;
    // Whether a download's answer carried the whole file.
    Outcome<> whole_file() const;
    qint64 received_bytes() const { return received; }

    // Forgets what an attempt showed, for the next attempt.
    void start_again();

private:
    long status_code() const;
    Failure not_the_whole_file() const;
    Failure too_large() const;

    CURL* easy;
    qint64 size_limit;
    std::optional<Failure> stopped;
    QByteArray status_line;
    QList<qint64> announced_lengths;
    bool invalid_length = false;
    bool chunked = false;
    bool body_started = false;
    qint64 received = 0;
    QElapsedTimer since_progress;
};

// Text that a server chose (a reason phrase, or curl's words around what a
// server sent), cut to 200 characters, so that no answer can fill a terminal.
QString server_text(QString text);
