#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

// Object names that pick a page element's special rule from the style sheet.
inline const QString label_large = QStringLiteral("label_large");
inline const QString button_large = QStringLiteral("button_large");
inline const QString button_link = QStringLiteral("button_link");
inline const QString button_alert = QStringLiteral("button_alert");

// A name from disk or a manifest as a button's text: shown as it stands, so an
// "&" is not taken for a keyboard shortcut's mark.
inline QString as_button_text(QString name)
{
    return name.replace(u'&', QStringLiteral("&&"));
}

// The frame every sub-page shares: "< Back" above the title in a header column,
// then a content column, plus a description label that each page places itself.
struct PageFrame {
    QWidget* page;
    QVBoxLayout* layout;  // the page's own layout, aligned to the top
    QVBoxLayout* content; // below the header
    QLabel* description;  // not yet in any layout
};
