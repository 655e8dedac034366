#include "app/shared/System.h"

#include <QProcess>
#include <QTest>

namespace {

// Starts `executable` as a person would from a terminal, with the display
// plugin `platform`.
void start(QProcess& program, const char* executable, const QString& platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    program.setProcessEnvironment(environment);
    program.start(QString::fromLocal8Bit(executable), QStringList());
}

} // namespace

// Starts the real program, as a person would from a terminal on this system.
class TestProgramStart : public QObject {
    Q_OBJECT

private slots:
    void prints_the_notice_first_and_keeps_its_window_open();
    void the_notice_comes_before_any_gui_object();
    void closing_the_window_ends_with_status_0();
};

void TestProgramStart::prints_the_notice_first_and_keeps_its_window_open()
{
    QProcess program;
    start(program, PROGRAM_EXECUTABLE, QStringLiteral("offscreen"));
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

// With a display plugin that cannot load, the GUI application never comes to be:
// the notice must already be out, flushed, by then.
void TestProgramStart::the_notice_comes_before_any_gui_object()
{
    if (current_system() != System::other)
        QSKIP("only an unsupported system prints the notice");
    QProcess program;
    start(program, PROGRAM_EXECUTABLE, QStringLiteral("no-such-display"));
    QVERIFY(program.waitForFinished(10000));
    // The GUI could not start...
    QVERIFY(program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0);
    QVERIFY(program.readAllStandardError().contains("no-such-display"));
    // ...and the notice was printed all the same.
    QCOMPARE(program.readAllStandardOutput(),
             QByteArray("Only Windows and MacOS are supported!\n"));
}

// The window closed by a close event, as its close button sends one: the event
// loop ends and the program exits with its status, 0.
void TestProgramStart::closing_the_window_ends_with_status_0()
{
    QProcess program;
    start(program, CLOSED_PROGRAM_EXECUTABLE, QStringLiteral("offscreen"));
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestProgramStart)
#include "tst_program_start.moc"
