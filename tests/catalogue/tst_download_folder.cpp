#include "catalogue/DownloadFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// Where downloads go, decided on real folders in a temporary folder.
class TestDownloadFolder : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chooses_data();
    void chooses();
    void a_refusal_says_where_access_is_given_data();
    void a_refusal_says_where_access_is_given();

private:
    std::unique_ptr<QTemporaryDir> temp;
};

void TestDownloadFolder::init()
{
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
}

void TestDownloadFolder::cleanup()
{
    temp.reset();
}

void TestDownloadFolder::chooses_data()
{
    QTest::addColumn<QString>("program_folder"); // below the temporary folder
    QTest::addColumn<bool>("make_it");
    QTest::addColumn<bool>("in_program_folder");

    QTest::newRow("writable program folder") << QStringLiteral("Vantorix") << true << true;
    QTest::newRow("inside an app bundle")
        << QStringLiteral("Vantorix Blender Components.app/Contents/MacOS") << true << false;
    // macOS file systems ignore case unless told otherwise, so a path may come in any case.
    QTest::newRow("inside an app bundle, other case")
        << QStringLiteral("Vantorix.APP/contents/macos") << true << false;
    // Neither root nor anyone else can create a file below a regular file.
    QTest::newRow("not writable: its parent is a regular file")
        << QStringLiteral("file.txt/Vantorix") << false << false;
    QTest::newRow("missing") << QStringLiteral("gone") << false << false;
    QTest::newRow("a folder merely named .app") << QStringLiteral("Tools.app/bin") << true << true;
    QTest::newRow("Contents/MacOS outside a bundle")
        << QStringLiteral("Contents/MacOS") << true << true;
}

void TestDownloadFolder::chooses()
{
    QFETCH(QString, program_folder);
    QFETCH(bool, make_it);
    QFETCH(bool, in_program_folder);
    const QString program = temp->path() + u'/' + program_folder;
    const QString downloads = temp->path() + QStringLiteral("/Downloads");
    QFile file(temp->path() + QStringLiteral("/file.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    if (make_it)
        QVERIFY(QDir().mkpath(program));
    const QStringList entries_before = QDir(program).entryList(QDir::AllEntries | QDir::Hidden);

    QCOMPARE(download_folder(program, downloads), in_program_folder ? program : downloads);

    // The check leaves nothing behind.
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::Hidden), entries_before);
}

void TestDownloadFolder::a_refusal_says_where_access_is_given_data()
{
    QTest::addColumn<System>("system");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("told");
    // macOS's privacy protection refuses with EPERM; plain permissions with EACCES.
    QTest::newRow("macOS, privacy protection") << System::macos << int(EPERM) << true;
    QTest::newRow("macOS, permissions") << System::macos << int(EACCES) << false;
    QTest::newRow("Windows") << System::windows << int(EPERM) << false;
}

void TestDownloadFolder::a_refusal_says_where_access_is_given()
{
    QFETCH(System, system);
    QFETCH(int, error);
    QFETCH(bool, told);
    const QString where =
        where_access_is_given(system, std::error_code(error, std::generic_category()));
    if (told)
        QCOMPARE(where, QStringLiteral("; access is given in System Settings \u2192 Privacy & "
                                       "Security \u2192 Files and Folders \u2192 Vantorix Blender "
                                       "Components \u2192 Downloads Folder, or \u2192 "
                                       "Terminal \u2192 Downloads Folder when started from "
                                       "Terminal"));
    else
        QVERIFY2(where.isEmpty(), qPrintable(where));
}

QTEST_GUILESS_MAIN(TestDownloadFolder)
#include "tst_download_folder.moc"
