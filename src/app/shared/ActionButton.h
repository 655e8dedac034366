#pragma once

#include <QPushButton>

// A push button of the program's (a Home page button, "< Back", a name's
// button): as Qt's own to a screen reader, but busy while an operation waits
// and described only by its own description (Accessibility.h).
class ActionButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;
};
