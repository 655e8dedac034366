#include "app/shared/System.h"
#include "catalogue/ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <system_error>

// The Windows shell's open action, where it exists: a refusal comes back as
// the system's own error code, with no dialog on screen.
class TestShellOpen : public QObject {
    Q_OBJECT

private slots:
    void failure_reads_as_the_system_says_data();
    void failure_reads_as_the_system_says();
};

void TestShellOpen::failure_reads_as_the_system_says_data()
{
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<bool>("make_it");
    QTest::addColumn<int>("system_error");

    QTest::newRow("missing file") << QStringLiteral("missing.streamDeckProfile") << false
                                  << 2; // ERROR_FILE_NOT_FOUND
    // Without SEE_MASK_FLAG_NO_UI the shell would ask which program to use.
    QTest::newRow("a type no program opens") << QStringLiteral("pack.vantorix-type-nobody-opens")
                                             << true << 1155; // ERROR_NO_ASSOCIATION
}

void TestShellOpen::failure_reads_as_the_system_says()
{
    if (current_system() != System::windows)
        QSKIP("the Windows shell exists only on Windows");
    QFETCH(QString, file_name);
    QFETCH(bool, make_it);
    QFETCH(int, system_error);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // As the program hands paths to the shell: with backslashes.
    const QString path = QDir::toNativeSeparators(folder.filePath(file_name));
    if (make_it) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const std::error_code error = shell_open(path.toStdWString());
    QCOMPARE(error.value(), system_error);
    QVERIFY(error.category() == std::system_category());
}

QTEST_GUILESS_MAIN(TestShellOpen)
#include "tst_shell_open.moc"
