#include "catalogue/DownloadProgress.h"

#include "app/shared/Accessibility.h"

#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// The bar's own colours: the fill is 5.9:1 against its track and 3.7:1 against
// the page; the line above it is the page's text on the page's background.
const QColor track_colour(0x1e, 0x1e, 0x1e);
const QColor fill_colour(0x38, 0xa2, 0xe5);
constexpr int bar_height = 8;
constexpr int gap_below_line = 3;

// What is said around the entry's name, from the fullest wording to the
// shortest.
struct Wording {
    QString before;
    QString after;
};

} // namespace

DownloadProgress::DownloadProgress(QWidget* parent) : QProgressBar(parent)
{
    setObjectName(QStringLiteral("download_progress"));
    // The line is drawn above the bar, never on it.
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The bar paints all of itself: an update repaints the bar alone, not the
    // page behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // In percent, as a screen reader says it.
    setRange(0, 100);
    end_shown.setSingleShot(true);
    end_shown.setInterval(end_shown_ms);
    connect(&end_shown, &QTimer::timeout, this, [this] {
        hide();
        reset();
    });
    hide();
}

QSize DownloadProgress::sizeHint() const
{
    return {fontMetrics().averageCharWidth() * 40, minimumSizeHint().height()};
}

QSize DownloadProgress::minimumSizeHint() const
{
    return {0, fontMetrics().height() + gap_below_line + bar_height};
}

void DownloadProgress::show_status(const QString& entry_name, const QString& file_name,
                                   qint64 bytes_received, qint64 bytes_total, DownloadStage now,
                                   DownloadEnd how_ended)
{
    const DownloadStage before = stage;
    stage = now;
    end = how_ended;
    // An end without a start: the download was refused before it began.
    if (stage != DownloadStage::ended || before == DownloadStage::ended) {
        end_shown.stop();
        entry = entry_name.isEmpty() ? file_name : entry_name;
        file = file_name;
        received = bytes_received;
        total = bytes_total;
    }
    // Shown first: a screen reader hears what a shown bar says.
    show();
    set_heard(file_tells_more() ? entry + QStringLiteral(" (") + file + u')' : entry,
              stage_words());
    if (stage == DownloadStage::receiving)
        setValue(total > 0 ? static_cast<int>(qMin(received, total) * 100 / total) : 0);
    else if (stage == DownloadStage::handing_over)
        setValue(maximum());
    else if (end != DownloadEnd::failed)
        setValue(maximum());
    else if (value() < minimum())
        setValue(minimum());
    fit_line();
    update();
    if (stage == DownloadStage::ended) {
        announce(this, stage_words() + QStringLiteral(": ") + entry);
        end_shown.start();
    }
}

bool DownloadProgress::file_tells_more() const
{
    // The 144 profiles of a real catalogue share 7 file names, but a pack's
    // file is often its name and an ending.
    return !file.isEmpty() &&
           QFileInfo(file).completeBaseName().compare(entry, Qt::CaseInsensitive) != 0 &&
           file.compare(entry, Qt::CaseInsensitive) != 0;
}

QString DownloadProgress::stage_words() const
{
    switch (stage) {
    case DownloadStage::receiving:
        return QStringLiteral("Downloading");
    case DownloadStage::handing_over:
        return QStringLiteral("Saved, opening in the Stream Deck app");
    case DownloadStage::ended:
        break;
    }
    switch (end) {
    case DownloadEnd::handed_over:
        return QStringLiteral("Saved and handed to the Stream Deck app");
    case DownloadEnd::saved:
        return QStringLiteral("Saved, but the Stream Deck app could not open it");
    case DownloadEnd::failed:
        break;
    }
    return QStringLiteral("Download failed");
}

void DownloadProgress::set_heard(const QString& name, const QString& description)
{
    // Qt tells a screen reader of every call, changed or not.
    if (accessibleName() != name)
        setAccessibleName(name);
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

void DownloadProgress::resizeEvent(QResizeEvent* event)
{
    QProgressBar::resizeEvent(event);
    fit_line();
}

void DownloadProgress::fit_line()
{
    if (entry.isEmpty()) {
        line.clear();
        return;
    }
    QList<Wording> wordings;
    // The shortest form, without the name, where no name fits beside the rest.
    QString bare;
    switch (stage) {
    case DownloadStage::receiving: {
        const QLocale locale;
        const QString so_far = locale.formattedDataSize(received);
        if (total <= 0) {
            wordings = {{QStringLiteral("Downloading "), QStringLiteral(": ") + so_far}};
            bare = so_far;
            break;
        }
        const QString whole = locale.formattedDataSize(total);
        wordings = {{QStringLiteral("Downloading "),
                     QStringLiteral(": ") + so_far + QStringLiteral(" of ") + whole}};
        // "12.19 of 28.61 MiB": the unit once, where both share it.
        const qsizetype unit_at = whole.lastIndexOf(u' ');
        const QString unit = whole.mid(unit_at);
        bare = so_far + QStringLiteral(" of ") + whole;
        if (unit_at > 0 && so_far.endsWith(unit))
            bare = so_far.chopped(unit.size()) + QStringLiteral(" of ") + whole;
        wordings.append({QStringLiteral("Downloading "), QStringLiteral(": ") + bare});
        break;
    }
    case DownloadStage::handing_over:
        wordings = {{QStringLiteral("Opening "), QStringLiteral(" in the Stream Deck app\u2026")},
                    {QStringLiteral("Opening "), QStringLiteral(" in Stream Deck\u2026")}};
        bare = QStringLiteral("Opening in Stream Deck\u2026");
        break;
    case DownloadStage::ended:
        switch (end) {
        case DownloadEnd::handed_over:
            wordings = {
                {QStringLiteral("Saved "), QStringLiteral(" and handed to the Stream Deck app")},
                {QStringLiteral("Saved "), QString()}};
            bare = QStringLiteral("Saved");
            break;
        case DownloadEnd::saved:
            wordings = {{QStringLiteral("Saved "),
                         QStringLiteral(", but the Stream Deck app could not open it")},
                        {QStringLiteral("Saved "), QStringLiteral(", not opened")}};
            bare = QStringLiteral("Saved, not opened");
            break;
        case DownloadEnd::failed:
            wordings = {{QStringLiteral("Could not download "), QString()},
                        {QStringLiteral("Failed: "), QString()}};
            bare = QStringLiteral("Download failed");
            break;
        }
        break;
    }

    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width();
    const QString with_file = entry + QStringLiteral(" (") + file + u')';
    // A name cut to a few letters still tells entries apart; below that, the
    // shorter wording comes first.
    const int least_name = metrics.horizontalAdvance(QStringLiteral("Abcdef\u2026"));
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= room; };
    for (const Wording& wording : std::as_const(wordings)) {
        if (file_tells_more() && fits(wording.before + with_file + wording.after)) {
            line = wording.before + with_file + wording.after;
            return;
        }
        if (fits(wording.before + entry + wording.after)) {
            line = wording.before + entry + wording.after;
            return;
        }
        const int name_room = room - metrics.horizontalAdvance(wording.before + wording.after);
        const QString name = metrics.elidedText(entry, Qt::ElideMiddle, name_room);
        if (name == entry || name_room >= least_name) {
            line = wording.before + name + wording.after;
            return;
        }
    }
    // Narrower still: the stage and the sizes without the name, then the
    // sizes alone, whole.
    const QString stage_and_sizes =
        stage == DownloadStage::receiving ? QStringLiteral("Downloading ") + bare : bare;
    line = fits(stage_and_sizes) ? stage_and_sizes : bare;
}

void DownloadProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The page's background as the style sheet gives it.
    painter.fillRect(rect(), palette().color(backgroundRole()));
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const QRect inner = contentsRect();
    const QRect text_area(inner.left(), inner.top(), inner.width(), fontMetrics().height());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(
        text_area,
        int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft)) | Qt::AlignVCenter, line);

    const QRect track(inner.left(), inner.bottom() + 1 - bar_height, inner.width(), bar_height);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(track, track_colour);
    if (value() > minimum()) {
        const int filled = static_cast<int>(qint64(track.width()) * (value() - minimum()) /
                                            qMax(1, maximum() - minimum()));
        QRect fill = track;
        fill.setWidth(filled);
        if (isRightToLeft())
            fill.moveRight(track.right());
        painter.fillRect(fill, fill_colour);
    }
}
