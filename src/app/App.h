#pragma once

#include "app/AppEnvironment.h"

#include <QString>
#include <QWidget>

class QLayout;
class QStackedWidget;
struct PageFrame;

// The program's only window: a stack of pages of which one is shown at a time.
// Every page operation builds a new page from current data and makes it current;
// earlier pages stay hidden in the stack until the window closes.
class App : public QWidget {
    Q_OBJECT

public:
    App();
    explicit App(AppEnvironment environment);

    void show_home();
    void show_link_to_blender();
    void link_action(const QString& name, const QString& path, const QString& action);
    void show_install_profile();
    void show_install_icons();

    QStackedWidget* stack = nullptr;

private:
    PageFrame make_page_frame(const QString& title, const QString& description, bool large_title);
    void finish_page(QWidget* page);

    AppEnvironment environment;
};
