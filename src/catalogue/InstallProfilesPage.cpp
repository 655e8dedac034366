#include "app/App.h"
#include "app/PageFrame.h"

#include <QLabel>
#include <QVBoxLayout>

void App::show_install_profile()
{
    const PageFrame frame = make_page_frame(
        QStringLiteral("Install Profiles"),
        QStringLiteral("Install profiles that are compatible with the Vantorix Blender plugin. "
                       "After the profile is downloaded, the installation process for the Stream "
                       "Deck app profile will begin automatically."),
        true);
    frame.content->setAlignment(Qt::AlignTop);
    frame.content->addWidget(frame.description);

    finish_page(frame.page);
}
