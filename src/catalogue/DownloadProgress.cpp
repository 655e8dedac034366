#include "catalogue/DownloadProgress.h"

#include <QLocale>

DownloadProgress::DownloadProgress(QWidget* parent) : QProgressBar(parent)
{
    setObjectName(QStringLiteral("download_progress"));
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The bar paints all of itself (the style sheet gives it the page's
    // background): an update repaints the bar alone, not the page behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // In percent, as a screen reader says it.
    setRange(0, 100);
    hide();
}

void DownloadProgress::show_status(const QString& file_name, qint64 received, qint64 total,
                                   DownloadStage now)
{
    stage = now;
    if (stage == DownloadStage::ended) {
        hide();
        reset();
        return;
    }
    name = file_name;
    setAccessibleName(file_name);
    if (stage == DownloadStage::handing_over) {
        setValue(maximum());
        setAccessibleDescription(QStringLiteral("Opening with the Stream Deck app"));
    } else {
        const QLocale locale;
        sizes = locale.formattedDataSize(received);
        // The size unknown: the bytes so far in words, on a still bar. A busy
        // bar would repaint sixty times a second for the whole download.
        if (total > 0)
            sizes += QStringLiteral(" of ") + locale.formattedDataSize(total);
        setValue(total > 0 ? static_cast<int>(qMin(received, total) * 100 / total) : 0);
        setAccessibleDescription(QStringLiteral("Downloading"));
    }
    show_text();
    show();
}

void DownloadProgress::resizeEvent(QResizeEvent* event)
{
    QProgressBar::resizeEvent(event);
    if (stage != DownloadStage::ended)
        show_text();
}

void DownloadProgress::show_text()
{
    const QString before =
        stage == DownloadStage::handing_over ? QStringLiteral("Opening ") : QString();
    const QString after = stage == DownloadStage::handing_over
                              ? QStringLiteral(" with the Stream Deck app\u2026")
                              : QStringLiteral(": ") + sizes;
    // The name gives way, in its middle, to what must show around it.
    // A little room is left at either end, where the bar's edge is drawn.
    const int room = contentsRect().width() - 2 * fontMetrics().averageCharWidth();
    const QFontMetrics metrics = fontMetrics();
    const int fixed = metrics.horizontalAdvance(before + after);
    const QString shown_name = metrics.elidedText(name, Qt::ElideMiddle, qMax(0, room - fixed));
    // Plain text: "%" in a file name is not one of the bar's placeholders.
    setFormat(QString(before + shown_name + after).replace(u'%', QStringLiteral("%%")));
}
