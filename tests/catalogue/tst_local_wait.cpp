#include "catalogue/LocalWait.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace std::chrono_literals;

// The program's waits: the window takes no input meanwhile, and only the closing
// of a real window ends a wait early.
class TestLocalWait : public QObject {
    Q_OBJECT

private slots:
    void clicks_during_a_wait_are_dropped();
    void a_tool_tip_that_closes_is_no_close_request();
};

void TestLocalWait::clicks_during_a_wait_are_dropped()
{
    QPushButton button(QStringLiteral("Install Profiles"));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    connect(&button, &QPushButton::clicked, this, [&clicks] { ++clicks; });

    QTimer::singleShot(100ms, &button, [&button] { QTest::mouseClick(&button, Qt::LeftButton); });
    QVERIFY(LocalWait::pause(400ms));
    QCOMPARE(clicks, 0);
    // Nothing was kept for later either.
    QTest::qWait(100);
    QCOMPARE(clicks, 0);

    // Outside a wait the button works as ever.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

void TestLocalWait::a_tool_tip_that_closes_is_no_close_request()
{
    QPushButton window(QStringLiteral("window"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTimer::singleShot(50ms, &window, [&window] {
        QToolTip::showText(window.mapToGlobal(QPoint(5, 5)), QStringLiteral("tip"), &window);
    });
    QTimer::singleShot(150ms, &window, [] { QToolTip::hideText(); });

    // Long enough for the tip to be shown, then hidden and closed.
    QVERIFY(LocalWait::pause(1000ms));
    QVERIFY(!LocalWait::closing());
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestLocalWait)
#include "tst_local_wait.moc"
