#include "app/shared/StyleSheet.h"

// The rules the window was designed with, then two of ours: the focus mark, a
// white ring in the place of the button's margin (so that the focused button
// keeps its size; at least 3:1 against the page and every button's fill, and
// alone: the style's own focus rectangle inside it would dim the name), and
// scroll bars in the program's greys, since the default one all but vanishes
// under this sheet.
const QString app_style_sheet = QStringLiteral(R"(QWidget {
    background-color: #3f3f3f;
    font-family: "Verdana", sans-serif;
    font-size: 14px;
    color: #E5E5E5;
    padding:0;
    margin:0;
}
QLabel {
    color: #E5E5E5;
    margin:2px;
}
QLabel#label_large {
    font-size: 16px;
    font-weight: bold;
    border-bottom:1px solid #E5E5E5;
    padding:0.5em 0;
}
QPushButton {
    border-radius: 4px;
    background-color: #797979;
    color: #E5E5E5;
    border: none;
    padding: 0px 10px;
    font-family: "Verdana", sans-serif;
    font-size: 12px;
    font-weight: bold;
    height:1.5em;
    margin:2px;
}
QPushButton:hover {
    background-color: #4772B3;
}
QPushButton:pressed {
    background-color: #5782c3;
}
QPushButton#button_large {
    border-radius: 8px;
    font-size: 16px;
    height:3em;
}
QPushButton#button_link {
    border: none;
    text-align: left;
    color: #74A2FF;
    background: none;
}
QPushButton#button_link:hover {
    color: white;
}
QPushButton#button_link:pressed {
    color: white;
}
QPushButton#button_alert {
    border-radius: 8px;
    font-size: 16px;
    height:3em;
    color: white;
    background: #CC6670;
}
QPushButton:focus {
    border: 2px solid #FFFFFF;
    margin: 0px;
    outline: none;
}
QPushButton#button_link:focus {
    border: 2px solid #FFFFFF;
    margin: 0px;
    outline: none;
}
QScrollBar:vertical {
    background: #3f3f3f;
    width: 12px;
}
QScrollBar:horizontal {
    background: #3f3f3f;
    height: 12px;
}
QScrollBar::handle {
    background: #797979;
    border-radius: 4px;
    margin: 2px;
}
QScrollBar::handle:vertical {
    min-height: 24px;
}
QScrollBar::handle:horizontal {
    min-width: 24px;
}
QScrollBar::handle:hover {
    background: #9a9a9a;
}
QScrollBar::add-line, QScrollBar::sub-line {
    width: 0;
    height: 0;
}
QScrollBar::add-page, QScrollBar::sub-page {
    background: none;
}
)");
