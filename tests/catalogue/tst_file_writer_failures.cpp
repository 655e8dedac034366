#include "app/shared/FsPath.h"
#include "catalogue/FileWriter.h"
#include "support/EnvironmentVariable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

Q_DECLARE_METATYPE(FileWriter::Temporary)

// A disk that fails to keep a download (tests/support/failing_sync.cpp): the
// flush to the disk, or the close that reports a write the system deferred,
// fails. The download fails with the system's reason; the earlier copy stays
// byte for byte, and nothing is left beside it. The same stand-in makes a
// folder without unnamed files, and starts a second program in the folder at
// the moment of the rename.
class TestFileWriterFailures : public QObject {
    Q_OBJECT

private slots:
    void a_failed_flush_or_close_keeps_the_earlier_copy_data();
    void a_failed_flush_or_close_keeps_the_earlier_copy();
    void a_folder_without_unnamed_files_takes_a_named_one();
    void a_second_program_at_the_rename_leaves_the_file_data();
    void a_second_program_at_the_rename_leaves_the_file();
};

void TestFileWriterFailures::a_failed_flush_or_close_keeps_the_earlier_copy_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<FileWriter::Temporary>("kind");
    for (const char* failing : {"fsync", "close"}) {
        QTest::addRow("%s fails, best temporary file", failing)
            << QString::fromLatin1(failing) << FileWriter::Temporary::best;
        QTest::addRow("%s fails, named temporary file", failing)
            << QString::fromLatin1(failing) << FileWriter::Temporary::named;
    }
}

void TestFileWriterFailures::a_failed_flush_or_close_keeps_the_earlier_copy()
{
    QFETCH(QString, failing);
    QFETCH(FileWriter::Temporary, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pack = QStringLiteral("Pack.streamDeckIconPack");
    {
        QFile earlier(folder.filePath(pack));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier copy");
    }

    std::error_code error;
    {
        const EnvironmentVariable call("FAILING_SYNC", failing);
        const EnvironmentVariable where("FAILING_SYNC_FOLDER", folder.path());
        FileWriter writer;
        QCOMPARE(writer.open(to_fs_path(folder.path()), to_fs_path(pack), kind), std::error_code());
        QCOMPARE(writer.write("new copy", 8), std::error_code());
        error = writer.commit(8);
    }
    QCOMPARE(error, std::make_error_code(std::errc::io_error));
    QFile earlier(folder.filePath(pack));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier copy"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{pack});
}

// A file system without unnamed temporary files (vfat and exFAT sticks, some
// network and FUSE mounts): the download is written to a named one instead,
// and saved whole.
void TestFileWriterFailures::a_folder_without_unnamed_files_takes_a_named_one()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pack = QStringLiteral("Pack.streamDeckIconPack");
    const EnvironmentVariable call("FAILING_SYNC", QStringLiteral("O_TMPFILE"));
    const EnvironmentVariable where("FAILING_SYNC_FOLDER", folder.path());
    {
        const int unnamed = ::openat(AT_FDCWD, QFile::encodeName(folder.path()).constData(),
                                     O_TMPFILE | O_WRONLY, 0600);
        const int refusal = errno;
        if (unnamed >= 0)
            ::close(unnamed);
        QVERIFY2(unnamed < 0 && refusal == EOPNOTSUPP, "the folder still takes unnamed files");
    }

    FileWriter writer;
    QCOMPARE(writer.open(to_fs_path(folder.path()), to_fs_path(pack), FileWriter::Temporary::best),
             std::error_code());
    QCOMPARE(writer.write("new copy", 8), std::error_code());
    QCOMPARE(writer.commit(8), std::error_code());
    QFile saved(folder.filePath(pack));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("new copy"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{pack});
}

void TestFileWriterFailures::a_second_program_at_the_rename_leaves_the_file_data()
{
    QTest::addColumn<FileWriter::Temporary>("kind");
    QTest::newRow("best temporary file") << FileWriter::Temporary::best;
    QTest::newRow("named temporary file") << FileWriter::Temporary::named;
}

// Another program starts its download into the same folder between the
// file's last flush and its rename: its clean-up of leftovers finds the file
// still locked, and leaves it to be renamed.
void TestFileWriterFailures::a_second_program_at_the_rename_leaves_the_file()
{
    QFETCH(FileWriter::Temporary, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString pack = QStringLiteral("Pack.streamDeckIconPack");
    const QString beside = QStringLiteral("Beside.streamDeckProfile");
    const EnvironmentVariable where("FAILING_SYNC_FOLDER", folder.path());
    const EnvironmentVariable second_program(
        "BEFORE_RENAME",
        QStringLiteral("'%1' '%2' '%3'").arg(QStringLiteral(WRITE_BESIDE), folder.path(), beside));

    FileWriter writer;
    QCOMPARE(writer.open(to_fs_path(folder.path()), to_fs_path(pack), kind), std::error_code());
    QCOMPARE(writer.write("new copy", 8), std::error_code());
    const std::error_code error = writer.commit(8);
    QVERIFY2(!error, error.message().c_str());
    QFile saved(folder.filePath(pack));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("new copy"));
    // The second program ran then, and wrote its own file.
    QFile written_beside(folder.filePath(beside));
    QVERIFY(written_beside.open(QIODevice::ReadOnly));
    QCOMPARE(written_beside.readAll(), QByteArray("written beside"));
    QStringList found =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    found.sort();
    QCOMPARE(found, (QStringList{beside, pack}));
}

QTEST_GUILESS_MAIN(TestFileWriterFailures)
#include "tst_file_writer_failures.moc"
