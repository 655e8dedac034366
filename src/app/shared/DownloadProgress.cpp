#include "app/shared/DownloadProgress.h"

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
    hide();
}

void DownloadProgress::show_status(const QString& file_name, qint64 received, qint64 total,
                                   bool running)
{
    if (!running) {
        hide();
        reset();
        return;
    }
    const QLocale locale;
    QString text = file_name + QStringLiteral(": ") + locale.formattedDataSize(received);
    // In thousandths of the whole, so that any size fits the bar's int range
    // and a file of a few bytes fills it as one of gigabytes does.
    if (total > 0) {
        setRange(0, 1000);
        setValue(static_cast<int>(qMin(received, total) * 1000 / total));
        text += QStringLiteral(" of ") + locale.formattedDataSize(total);
    } else {
        // The size unknown: the bytes so far in words, on a still bar. A busy
        // bar would repaint sixty times a second for the whole download.
        setRange(0, 1);
        setValue(0);
    }
    // Plain text: "%" in a file name is not one of the bar's placeholders.
    setFormat(QString(text).replace(u'%', QStringLiteral("%%")));
    show();
}
