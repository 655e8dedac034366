#include "app/DownloadProgress.h"

#include <QLocale>

DownloadProgress::DownloadProgress(QWidget* parent) : QProgressBar(parent)
{
    setObjectName(QStringLiteral("download_progress"));
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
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
        setRange(0, 0);
    }
    // Plain text: "%" in a file name is not one of the bar's placeholders.
    setFormat(QString(text).replace(u'%', QStringLiteral("%%")));
    show();
}
