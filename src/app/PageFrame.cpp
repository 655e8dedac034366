#include "app/PageFrame.h"

#include "app/App.h"
#include "app/DownloadProgress.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PageFrame App::make_page_frame(const QString& title, const QString& description, bool large_title)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignTop);

    auto* header = new QVBoxLayout;
    layout->addLayout(header);

    auto* back = new QPushButton(QStringLiteral("< Back"));
    back->setObjectName(button_link);
    connect(back, &QPushButton::clicked, this, [this] { show_home(); });

    auto* title_label = new QLabel(title);
    title_label->setAlignment(Qt::AlignCenter);
    if (large_title)
        title_label->setObjectName(label_large);

    header->addWidget(back);
    header->addWidget(title_label);

    auto* content = new QVBoxLayout;
    layout->addLayout(content);

    auto* description_label = new QLabel(description);
    description_label->setAlignment(Qt::AlignLeft);
    description_label->setWordWrap(true);

    // Placed at the page's foot when the page is finished.
    new DownloadProgress(page);
    return PageFrame{page, layout, content, description_label};
}
