#include "app/shared/OperationWait.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <qpa/qwindowsysteminterface.h>

using namespace std::chrono_literals;

// The program's waits: the window takes no input meanwhile, and only the closing
// of a real window ends a wait early.
class TestOperationWait : public QObject {
    Q_OBJECT

private slots:
    void clicks_during_a_wait_are_dropped();
    void window_system_input_during_a_wait_is_dropped_not_queued_data();
    void window_system_input_during_a_wait_is_dropped_not_queued();
    void a_tool_tip_that_closes_is_no_close_request();
};

void TestOperationWait::clicks_during_a_wait_are_dropped()
{
    QPushButton button(QStringLiteral("Install Profiles"));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    connect(&button, &QPushButton::clicked, this, [&clicks] { ++clicks; });

    QTimer::singleShot(100ms, &button, [&button] { QTest::mouseClick(&button, Qt::LeftButton); });
    QVERIFY(OperationWait::pause(400ms));
    QCOMPARE(clicks, 0);
    // Nothing was kept for later either.
    QTest::qWait(100);
    QCOMPARE(clicks, 0);

    // Outside a wait the button works as ever.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

void TestOperationWait::window_system_input_during_a_wait_is_dropped_not_queued_data()
{
    QTest::addColumn<bool>("by_key");
    QTest::addColumn<bool>("released_after"); // the release comes after the wait has ended
    QTest::newRow("a click") << false << false;
    QTest::newRow("the space key") << true << false;
    // A press kept while the mouse's is dropped would click on its release.
    QTest::newRow("the space key pressed during the wait, released after") << true << true;
}

// Input as the window system hands it over: queued, and taken from the queue by
// whichever event loop runs next. A wait that merely left it in the queue would
// press the button as soon as the wait ended.
void TestOperationWait::window_system_input_during_a_wait_is_dropped_not_queued()
{
    QFETCH(bool, by_key);
    QFETCH(bool, released_after);
    QPushButton button(QStringLiteral("Install Profiles"));
    button.show();
    button.activateWindow();
    button.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&button));
    int clicks = 0;
    connect(&button, &QPushButton::clicked, this, [&clicks] { ++clicks; });

    QWindow* window = button.windowHandle();
    using Delivery = QWindowSystemInterface::AsynchronousDelivery;
    const auto release_space = [window] {
        QWindowSystemInterface::handleKeyEvent<Delivery>(window, QEvent::KeyRelease, Qt::Key_Space,
                                                         Qt::NoModifier, QStringLiteral(" "));
    };
    const auto press_and_release = [window, by_key, released_after, &button, &release_space] {
        if (by_key) {
            QWindowSystemInterface::handleKeyEvent<Delivery>(
                window, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            if (!released_after)
                release_space();
        } else {
            const QPointF centre = QRectF(button.rect()).center();
            const QPointF global = button.mapToGlobal(centre);
            QWindowSystemInterface::handleMouseEvent<Delivery>(
                window, centre, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
            QWindowSystemInterface::handleMouseEvent<Delivery>(
                window, centre, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        }
    };

    {
        // The wait ends well after the input was queued, however late the timer ran.
        OperationWait wait;
        QTimer::singleShot(100ms, &button, [&] {
            press_and_release();
            QTimer::singleShot(300ms, &button, [&wait] { wait.finish(); });
        });
        QVERIFY(wait.run());
    }
    if (released_after)
        release_space();
    QCOMPARE(clicks, 0);
    // The event loops after the wait find nothing left to deliver.
    QTest::qWait(200);
    QCOMPARE(clicks, 0);

    // The same input outside a wait presses the button.
    press_and_release();
    if (released_after)
        release_space();
    QTRY_COMPARE(clicks, 1);
}

void TestOperationWait::a_tool_tip_that_closes_is_no_close_request()
{
    QPushButton window(QStringLiteral("window"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTimer::singleShot(50ms, &window, [&window] {
        QToolTip::showText(window.mapToGlobal(QPoint(5, 5)), QStringLiteral("tip"), &window);
    });
    QTimer::singleShot(150ms, &window, [] { QToolTip::hideText(); });

    // Long enough for the tip to be shown, then hidden and closed.
    QVERIFY(OperationWait::pause(1000ms));
    QVERIFY(!OperationWait::closing());
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestOperationWait)
#include "tst_operation_wait.moc"
