#pragma once

#include "support/TestServer.h"

#include <QByteArray>

// `data` as a server sends it with a content coding: a gzip stream, a zlib
// stream ("deflate" in HTTP), or raw deflate, which some servers send as
// "deflate", made by zlib.
enum class Coding { gzip, deflate, raw_deflate };
QByteArray compressed(const QByteArray& data, Coding coding);

// An answer with `body` and its Content-Encoding header.
TestServer::Answer coded_answer(const QByteArray& body, const QString& coding,
                                TestServer::Mode mode = TestServer::Mode::normal);
