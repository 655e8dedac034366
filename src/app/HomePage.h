#pragma once

#include <QWidget>

// The page the window opens with: its title and the three buttons that start
// the program's three tasks.
class HomePage : public QWidget {
    Q_OBJECT

public:
    HomePage();

signals:
    void link_to_blender_requested();
    void install_profiles_requested();
    void install_icons_requested();
};
