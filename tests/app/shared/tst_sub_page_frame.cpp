#include "app/shared/SubPageFrame.h"

#include <QLabel>
#include <QTest>

// The sub-page's description keeps the heights a layout asked for, and
// answers anew once its text or its font is another.
class TestSubPageFrame : public QObject {
    Q_OBJECT

private slots:
    void the_description_is_measured_anew_when_it_changes();
};

void TestSubPageFrame::the_description_is_measured_anew_when_it_changes()
{
    const QString description = QStringLiteral(
        "After the Icons Pack is downloaded, the installation process for the Stream "
        "Deck app icons will begin automatically.");
    SubPageFrame frame(QStringLiteral("Install Icons Pack"), SubPageFrame::TitleStyle::plain,
                       description);
    frame.resize(400, 500);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QLabel* text = nullptr;
    for (QLabel* label : frame.findChildren<QLabel*>())
        if (label->text() == description)
            text = label;
    QVERIFY(text);
    const int width = 300;
    const int before = text->heightForWidth(width);
    QCOMPARE(text->heightForWidth(width), before);

    QFont larger = text->font();
    larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
    text->setFont(larger);
    const int in_the_larger_font = text->heightForWidth(width);
    QVERIFY2(in_the_larger_font > before,
             qPrintable(QStringLiteral("%1 then %2").arg(before).arg(in_the_larger_font)));

    const QSize preferred_in_the_larger_font = text->sizeHint();
    text->setText(description + u' ' + description);
    QVERIFY(text->heightForWidth(width) > in_the_larger_font);
    QVERIFY(text->sizeHint() != preferred_in_the_larger_font);
    QVERIFY(text->minimumSizeHint().isValid());
}

QTEST_MAIN(TestSubPageFrame)
#include "tst_sub_page_frame.moc"
