#include "app/App.h"
#include "app/PageFrame.h"

#include <QLabel>
#include <QVBoxLayout>

void App::show_install_icons()
{
    const PageFrame frame = make_page_frame(
        QStringLiteral("Install Icons Pack"),
        QStringLiteral("After the Icons Pack is downloaded, the installation process for the "
                       "Stream Deck app icons will begin automatically. The Icons Pack will be "
                       "saved in the Downloads folder."),
        false);
    frame.content->setAlignment(Qt::AlignTop);
    frame.content->addWidget(frame.description);

    finish_page(frame.page);
}
