#pragma once

#include "catalogue/CatalogueOperations.h"
#include "catalogue/Manifest.h"
#include "support/OpenStandIn.h"
#include "support/TestServer.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// The catalogue as the tests set it up: the macOS way of handing files over,
// with the real HTTPS test server, the "open" stand-in and short waits.

// The Stream Deck app's place in every catalogue test.
inline const QString test_stream_deck_app = QStringLiteral("/Applications/Elgato Stream Deck.app");

// Transfers for tests: the server's own authority trusted, and waits of a
// second or two instead of half a minute.
TransferSettings test_transfer_settings(const TestServer& server);

// The stall limit for answers that trickle in (TestServer::Mode::trickle), whose
// pieces come 0.4 s apart: curl gauges speed once per second of the clock, and
// when a transfer's first moments straddle the turn of a second it can count the
// whole next second as silent. With a one-second limit such a transfer would
// stall now and then; two seconds leave room for that.
inline constexpr std::chrono::seconds trickle_stall_limit{2};

// The catalogue's settings for macOS (with System::macos and
// test_stream_deck_app), saving into `program_folder` and opening through
// `open`, with short waits; transfers trust `server`.
CatalogueSettings
catalogue_settings(const TestServer& server, const QString& program_folder, const OpenStandIn& open,
                   std::chrono::milliseconds hand_off_wait = std::chrono::milliseconds(50));

// What the Install Profiles page reads of a manifest, written back as compact
// JSON text in the order the page shows it: a category's device types, a device
// type's profiles and their file values.
QString profiles_as_json(const Manifest& manifest);

// An icons manifest of `count` packs, "Pack 1" to "Pack <count>", each with a
// file of its own.
QByteArray many_icon_packs(int count);
