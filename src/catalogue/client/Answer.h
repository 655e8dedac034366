#pragma once

#include "app/shared/Diagnostics.h"
#include "app/shared/Outcome.h"
#include "catalogue/client/ContentDecoder.h"
#include "catalogue/client/TransferSettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <optional>

// What a transfer's answer has shown so far, heard through curl's header, body
// and progress callbacks, and the rules it must meet to count that curl cannot
// judge itself: a success status, a content coding it can decode, a decoded
// body within the size limit, and for a download the whole file. It knows
// nothing of how the transfer is run.
//
// Bodies sent gzip or deflate coded are decoded here, not by curl (see
// ContentDecoder); the body sink takes the decoded bytes.
class Answer {
public:
    // `easy`: the transfer's handle, asked for what curl has settled (the
    // status, the announced length).
    Answer(CURL* easy, qint64 largest_body);

    // Takes the decoded body of a success answer, piece by piece.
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
    // A 3xx answer with somewhere to go: its body is never kept, and the
    // transfer ends after its headers.
    bool redirect_status() const;
    bool redirect_body_skipped() const { return redirect_skipped; }
    // The final answer's Location, as the server wrote it.
    const QByteArray& redirect_location() const { return location; }
    // "404 Not Found": the final status line without its protocol version.
    QString status_text() const;
    // Whether a coded body reached the end of its stream; an answer without a
    // coding always has.
    Outcome<> decoded_whole() const;
    // Whether a download's answer carried the whole file.
    Outcome<> whole_file() const;
    // The bytes the body sink took: the body as decoded.
    qint64 delivered_bytes() const { return delivered; }

    // Forgets what an attempt showed, for the next attempt.
    void start_again();

private:
    long status_code() const;
    Failure not_the_whole_file() const;
    Failure too_large() const;
    // Checks the answer's status, coding and announced size before its body.
    std::optional<Failure> refusal_before_body();
    Outcome<> deliver(QByteArrayView piece);
    // A Transfer-Encoding header, its name as spelled before the colon.
    void hear_transfer_coding(const QByteArray& spelled, const QByteArray& value);

    CURL* easy;
    qint64 size_limit;
    std::optional<Failure> stopped;
    QByteArray status_line;
    QList<qint64> announced_lengths;
    bool invalid_length = false;
    bool chunked = false;
    // The final answer's transfer codings, lower case, and why they cannot be read.
    QList<QByteArray> transfer_codings;
    std::optional<Failure> framing_refusal;
    // The final answer's Content-Encoding values, lower case.
    QList<QByteArray> codings;
    std::unique_ptr<ContentDecoder> decoder;
    bool body_started = false;
    bool redirect_skipped = false;
    QByteArray location;
    // The body's bytes as they crossed the wire, and as the sink took them.
    qint64 received = 0;
    qint64 delivered = 0;
    QElapsedTimer since_progress;
};
