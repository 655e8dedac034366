#pragma once

#include "catalogue/ProxyLookup.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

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

// Request headers, "Name: value", sent in this order after Host.
using RequestHeaders = QList<QByteArray>;
