#include "app/System.h"

#include <QProcess>
#include <QTest>

// Starts the real program, as a person would from a terminal on this system.
class TestProgramStart : public QObject {
    Q_OBJECT

private slots:
    void prints_the_notice_first_and_keeps_its_window_open();
};

void TestProgramStart::prints_the_notice_first_and_keeps_its_window_open()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PROGRAM_EXECUTABLE), QStringList());
    QVERIFY(program.waitForStarted());

    // Only an unsupported system has the notice to print.
    if (current_system() == System::other) {
        QVERIFY(program.waitForReadyRead(10000));
        QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 5000);
        QCOMPARE(program.readLine(), QByteArray("Only Windows and MacOS are supported!\n"));
    }

    // The window stays open: the program goes on running until it is closed.
    QTest::qWait(1500);
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(program.readAllStandardOutput().isEmpty());

    program.terminate();
    QVERIFY(program.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestProgramStart)
#include "tst_program_start.moc"
