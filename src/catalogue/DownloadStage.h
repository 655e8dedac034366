#pragma once

// Where a download stands, as a page shows it.
enum class DownloadStage {
    receiving,    // the body is on its way
    handing_over, // saved; the Stream Deck app is being started and handed the file
    ended,        // done, well or badly
};

// How a download ended, as a page tells it at its end.
enum class DownloadEnd {
    failed,     // no file was saved
    saved,      // saved, but the Stream Deck app could not be handed it
    handed_over // saved and handed to the Stream Deck app
};
