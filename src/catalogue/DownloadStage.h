#pragma once

// Where a download stands, as a page shows it.
enum class DownloadStage {
    receiving,    // the body is on its way
    handing_over, // saved; the Stream Deck app is being started and handed the file
    ended,        // done, well or badly
};
