#pragma once

#include "app/shared/Outcome.h"
#include "catalogue/client/TransferSettings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Where a download's body goes. It is opened only once the answer has proved a
// success, then fed the body piece by piece, and committed only when the whole
// file has arrived: `size` bytes, all of which it must have taken. A target that
// is not committed keeps nothing.
class DownloadTarget {
public:
    virtual ~DownloadTarget() = default;
    virtual Outcome<> open() = 0;
    virtual Outcome<> write(QByteArrayView piece) = 0;
    virtual Outcome<> commit(qint64 size) = 0;
};

class CurlEventLoop;
class Transfer;

// The program's HTTPS client, libcurl's multi interface driven from the GUI
// thread's event loop (CurlEventLoop): each call sends one GET and waits for its
// end in an OperationWait. Only https: is fetched, certificates are verified
// against the host name, HTTP/1.1 only (Transfer holds these rules); redirects
// are followed here, 20 at most, and for each hop's address the system's
// proxies are tried in the system's order.
class ContentClient {
public:
    explicit ContentClient(TransferSettings settings = {});
    ~ContentClient();

    // curl's global start-up, now, where the running libcurl is not safe to
    // start up once other threads exist (before 7.84, and macOS 12's); other
    // libcurls start up with the first client, so that a start without the
    // network costs nothing.
    static void start_up_before_threads();
    ContentClient(const ContentClient&) = delete;
    ContentClient& operator=(const ContentClient&) = delete;

    // The whole body of a success answer, no larger than the manifest limit.
    Outcome<QByteArray> fetch(const QString& url, const RequestHeaders& headers);

    // Streams the body of a "200 OK" answer into `target`, no larger than the
    // download limit, and commits it once the whole file is there: a body that
    // is not empty and whose size is every Content-Length the answer gave
    // (unless it came chunked). `progress` hears of it a few times a second.
    Outcome<> download(const QString& url, const RequestHeaders& headers, DownloadTarget& target,
                       const std::function<void(TransferProgress)>& progress);

private:
    // Runs `transfer`, following its redirects, each hop by the system's
    // routes for its own address.
    Outcome<> run(Transfer& transfer);
    // One hop: by the system's proxy routes for the address, in order.
    // `redirected`: the hop follows a redirect.
    Outcome<> run_hop(Transfer& transfer, bool redirected);

    TransferSettings settings;
    std::unique_ptr<CurlEventLoop> event_loop;
};
