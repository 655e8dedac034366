#pragma once

#include <QString>

// The window's whole look, applied once to App and inherited by every page.
extern const QString app_style_sheet;

// Object names that pick a page element's special rule from the style sheet.
inline const QString label_large = QStringLiteral("label_large");
inline const QString button_large = QStringLiteral("button_large");
inline const QString button_link = QStringLiteral("button_link");
inline const QString button_alert = QStringLiteral("button_alert");
