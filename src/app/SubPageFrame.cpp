#include "app/SubPageFrame.h"

#include "app/DownloadProgress.h"
#include "app/StyleSheet.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString as_button_text(QString name)
{
    return name.replace(u'&', QStringLiteral("&&"));
}

SubPageFrame::SubPageFrame(const QString& title, TitleStyle title_style, const QString& description)
    : layout(new QVBoxLayout(this)), content_column(new QVBoxLayout),
      progress(new DownloadProgress(this))
{
    layout->setAlignment(Qt::AlignTop);

    auto* header = new QVBoxLayout;
    layout->addLayout(header);

    auto* back = new QPushButton(QStringLiteral("< Back"));
    back->setObjectName(button_link);
    connect(back, &QPushButton::clicked, this, &SubPageFrame::back_requested);

    auto* title_label = new QLabel(title);
    title_label->setAlignment(Qt::AlignCenter);
    if (title_style == TitleStyle::large)
        title_label->setObjectName(label_large);

    header->addWidget(back);
    header->addWidget(title_label);

    layout->addLayout(content_column);
    content_column->setAlignment(Qt::AlignTop);

    auto* description_label = new QLabel(description);
    description_label->setAlignment(Qt::AlignLeft);
    description_label->setWordWrap(true);
    // A word-wrapped label asks for a narrow width of its own; it takes the
    // page's width, whatever stands beside or below it.
    description_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    content_column->addWidget(description_label);
}

void SubPageFrame::show_download(const QString& file_name, qint64 received, qint64 total,
                                 bool running)
{
    // At the foot, below everything the page added after the frame was built.
    if (running && layout->indexOf(progress) != layout->count() - 1) {
        layout->removeWidget(progress);
        layout->addWidget(progress);
    }
    progress->show_status(file_name, received, total, running);
}
