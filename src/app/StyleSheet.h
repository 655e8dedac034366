#pragma once

#include <QString>

// The window's whole look, applied once to App and inherited by every page.
extern const QString app_style_sheet;
