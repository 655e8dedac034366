#pragma once

#include <QPushButton>

// A button that shows a name from disk or a manifest, exactly as it stands:
// too long for its column, it is drawn elided with "…", its whole text then
// its tool tip; its accessible name is always the whole text. A plain
// QPushButton insists on its full text's width, which a name of thousands of
// characters would push past the screen's edge.
class NameButton : public QPushButton {
    Q_OBJECT

public:
    // `shown_before` and `name` make the text: "Add to " and a version name.
    explicit NameButton(const QString& name, const QString& shown_before = QString());

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text as it reads, and as much of it as the button's width shows.
    QString whole_text() const;
    QString elided_text() const;
};
