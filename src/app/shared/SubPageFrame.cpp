#include "app/shared/SubPageFrame.h"

#include "app/shared/DownloadProgress.h"
#include "app/shared/StyleSheet.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

QString as_button_text(QString name)
{
    return name.replace(u'&', QStringLiteral("&&"));
}

SubPageFrame::SubPageFrame(const QString& title, TitleStyle title_style, const QString& description)
    : layout(new QVBoxLayout(this)), body(new QVBoxLayout), content_column(new QVBoxLayout)
{
    layout->setAlignment(Qt::AlignTop);

    auto* header = new QVBoxLayout;
    layout->addLayout(header);

    auto* back = new QPushButton(QStringLiteral("< Back"));
    back->setObjectName(button_link);
    connect(back, &QPushButton::clicked, this, &SubPageFrame::back_requested);

    auto* title_label = new QLabel(title);
    title_label->setTextFormat(Qt::PlainText);
    title_label->setAlignment(Qt::AlignCenter);
    if (title_style == TitleStyle::large)
        title_label->setObjectName(label_large);

    header->addWidget(back);
    header->addWidget(title_label);

    // Everything below the header scrolls when it does not fit. The area has no
    // frame, and the page's own background and margins, so that a page that
    // fits looks as if it had none.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* scrolled = new QWidget;
    scrolled->setLayout(body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setAlignment(Qt::AlignTop);
    scroll->setWidget(scrolled);
    layout->addWidget(scroll, 1);

    body->addLayout(content_column);
    content_column->setAlignment(Qt::AlignTop);

    auto* description_label = new QLabel(description);
    description_label->setAlignment(Qt::AlignLeft);
    description_label->setWordWrap(true);
    // A word-wrapped label asks for a narrow width of its own; it takes the
    // page's width, whatever stands beside or below it.
    description_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    content_column->addWidget(description_label);

    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Back)}) {
        if (keys.isEmpty())
            continue;
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &SubPageFrame::back_requested);
    }
}

void SubPageFrame::mousePressEvent(QMouseEvent* event)
{
    // The mouse's back button, pressed anywhere on the page that takes no click.
    if (event->button() == Qt::BackButton) {
        emit back_requested();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SubPageFrame::add_download_bar()
{
    if (progress)
        return;
    // At the foot, outside the scrolled part: always in view. Its room is kept
    // while it is hidden, so that its coming and going never resizes anything.
    progress = new DownloadProgress;
    QSizePolicy policy = progress->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    progress->setSizePolicy(policy);
    layout->addWidget(progress);
}

void SubPageFrame::show_download(const QString& file_name, qint64 received, qint64 total,
                                 bool running)
{
    if (progress)
        progress->show_status(file_name, received, total, running);
}
