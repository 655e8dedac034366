#pragma once

#include "app/shared/Outcome.h"
#include "catalogue/ProxyLookup.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// The bounds every transfer is held to. The program uses the defaults; tests
// shorten the waits and lower the sizes.
struct TransferLimits {
    // A connection, TLS handshake included, not made within this ends.
    std::chrono::seconds connect_timeout{30};
    // A body that moves slower than one byte a second for this long ends.
    std::chrono::seconds stall_time{30};
    qint64 manifest_size = qint64(1) << 20;
    qint64 download_size = qint64(2) << 30;
};

// How transfers are made: their bounds, whom they trust, and where the proxies
// for an address come from.
struct TransferSettings {
    TransferLimits limits;
    // A PEM file of the authorities to trust instead of the system's store;
    // empty for the system's. Tests bring the test server's own authority.
    QString trusted_authorities;
    // The system's settings when empty; tests give lists of their own.
    SystemProxyQuery proxy_query;
};

// How far a download has come; total is 0 while the size is not known.
struct TransferProgress {
    qint64 received = 0;
    qint64 total = 0;
};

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

// Request headers, "Name: value", sent in this order after Host.
using RequestHeaders = QList<QByteArray>;

// The program's HTTPS client, libcurl's multi interface driven from the GUI
// thread's event loop: each call sends one GET and waits for its end in a
// OperationWait. Only https: is fetched, redirects only to https: and 20 at most,
// certificates are verified against the host name, HTTP/1.1 only, and the
// system's proxy for the address is used.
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
    class Driver;
    class Transfer;

    Outcome<> run(Transfer& transfer);

    TransferSettings settings;
    std::unique_ptr<Driver> driver;
};
