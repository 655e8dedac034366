#include "app/shared/FsPath.h"
#include "catalogue/FileWriter.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

Q_DECLARE_METATYPE(FileWriter::Temporary)

// The download writer on real folders: a whole file or nothing, whatever stood
// at the name, with both kinds of temporary file (the named kind is the macOS
// one; Windows has one kind and ignores the choice).
class TestFileWriter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void replaces_an_earlier_copy_data();
    void replaces_an_earlier_copy();
    void keeps_the_earlier_copy_data();
    void keeps_the_earlier_copy();
    void a_folder_at_the_name_stays();
    void an_earlier_copy_in_use_or_read_only_data();
    void an_earlier_copy_in_use_or_read_only();
    void room_for_a_name();

private:
    QString folder() const { return temp->path(); }
    QString at(const QString& name) const { return temp->filePath(name); }
    QStringList entries() const
    {
        QStringList names = QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    void write_file(const QString& name, const QByteArray& bytes) const
    {
        QFile file(at(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QByteArray read_file(const QString& name) const
    {
        QFile file(at(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    static void add_kinds()
    {
        QTest::addColumn<FileWriter::Temporary>("kind");
        QTest::newRow("best temporary file") << FileWriter::Temporary::best;
        QTest::newRow("named temporary file") << FileWriter::Temporary::named;
    }

    std::unique_ptr<QTemporaryDir> temp;
    const QString pack = QStringLiteral("Pack.streamDeckIconPack");
};

void TestFileWriter::init()
{
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
}

void TestFileWriter::cleanup()
{
    temp.reset();
}

void TestFileWriter::replaces_an_earlier_copy_data()
{
    add_kinds();
}

void TestFileWriter::replaces_an_earlier_copy()
{
    QFETCH(FileWriter::Temporary, kind);
    write_file(pack, "earlier copy, longer than the new one");
    FileWriter writer;
    QCOMPARE(writer.open(to_fs_path(folder()), to_fs_path(pack), kind), std::error_code());
    QCOMPARE(writer.write("new ", 4), std::error_code());
    QCOMPARE(writer.write("copy", 4), std::error_code());
    // Until the commit the earlier copy is what the name holds.
    QCOMPARE(read_file(pack), QByteArray("earlier copy, longer than the new one"));
    QCOMPARE(writer.commit(8), std::error_code());
    QCOMPARE(read_file(pack), QByteArray("new copy"));
    QCOMPARE(entries(), QStringList{pack});
}

void TestFileWriter::keeps_the_earlier_copy_data()
{
    QTest::addColumn<FileWriter::Temporary>("kind");
    QTest::addColumn<bool>("committed"); // with a byte count that is not what was written
    for (const auto& [kind, text] : {std::pair{FileWriter::Temporary::best, "best"},
                                     std::pair{FileWriter::Temporary::named, "named"}}) {
        QTest::addRow("fewer bytes written than received, %s", text) << kind << true;
        QTest::addRow("dropped unfinished, %s", text) << kind << false;
    }
}

void TestFileWriter::keeps_the_earlier_copy()
{
    QFETCH(FileWriter::Temporary, kind);
    QFETCH(bool, committed);
    write_file(pack, "earlier copy");
    {
        FileWriter writer;
        QCOMPARE(writer.open(to_fs_path(folder()), to_fs_path(pack), kind), std::error_code());
        QCOMPARE(writer.write("half", 4), std::error_code());
        if (committed)
            QCOMPARE(writer.commit(8), make_error_code(FileWriterError::incomplete));
    }
    QCOMPARE(read_file(pack), QByteArray("earlier copy"));
    QCOMPARE(entries(), QStringList{pack}); // no temporary file left beside it
}

// A folder is no file to replace: the commit fails in the system's words, and
// neither the folder nor a temporary file is left changed or behind.
void TestFileWriter::a_folder_at_the_name_stays()
{
    QVERIFY(QDir(folder()).mkdir(pack));
    write_file(pack + QStringLiteral("/inside.txt"), "kept");
    FileWriter writer;
    QCOMPARE(writer.open(to_fs_path(folder()), to_fs_path(pack)), std::error_code());
    QCOMPARE(writer.write("pack", 4), std::error_code());
    const std::error_code error = writer.commit(4);
    QVERIFY(error);
    QVERIFY2(error.category() != file_writer_category(), error.message().c_str());
    QVERIFY(QFileInfo(at(pack)).isDir());
    QCOMPARE(read_file(pack + QStringLiteral("/inside.txt")), QByteArray("kept"));
    QCOMPARE(entries(), QStringList{pack});
}

// What a real desktop does to the earlier copy: another program (the Stream
// Deck app importing it, Explorer's preview, the indexer, a sync client) holds
// it open, or it is read-only. Holding it open with delete sharing lets the new
// copy replace it; without, the commit waits a little, then fails and the
// earlier copy stays. The new copy loses only the writer's own marks.
void TestFileWriter::an_earlier_copy_in_use_or_read_only_data()
{
    QTest::addColumn<unsigned>("held_with_sharing"); // Windows share modes; 0: not held
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("read-only") << 0u << true << true;
#ifdef _WIN32
    QTest::newRow("held open, read, write and delete sharing")
        << unsigned(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) << false << true;
    QTest::newRow("held open, read sharing alone") << unsigned(FILE_SHARE_READ) << false << false;
#endif
}

void TestFileWriter::an_earlier_copy_in_use_or_read_only()
{
    QFETCH(unsigned, held_with_sharing);
    QFETCH(bool, read_only);
    QFETCH(bool, replaced);
    write_file(pack, "earlier copy");
    if (read_only)
        QVERIFY(QFile::setPermissions(at(pack), QFile::ReadOwner | QFile::ReadUser));
#ifdef _WIN32
    HANDLE held = INVALID_HANDLE_VALUE;
    if (held_with_sharing != 0) {
        held = CreateFileW(
            reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(at(pack)).utf16()),
            GENERIC_READ, held_with_sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
            nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
    }
    const auto release = qScopeGuard([held] {
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
    });
#else
    QCOMPARE(held_with_sharing, 0u);
#endif

    FileWriter writer;
    QCOMPARE(writer.open(to_fs_path(folder()), to_fs_path(pack)), std::error_code());
    QCOMPARE(writer.write("new copy", 8), std::error_code());
    const std::error_code error = writer.commit(8);
    if (!replaced) {
        QVERIFY(error);
        QCOMPARE(read_file(pack), QByteArray("earlier copy"));
        QCOMPARE(entries(), QStringList{pack});
        return;
    }
    QCOMPARE(error, std::error_code());
    QCOMPARE(read_file(pack), QByteArray("new copy"));
    QCOMPARE(entries(), QStringList{pack});
#ifdef _WIN32
    // Not hidden, indexed, and still marked for backup as any new file is.
    const DWORD attributes = GetFileAttributesW(
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(at(pack)).utf16()));
    QVERIFY(attributes != INVALID_FILE_ATTRIBUTES);
    QCOMPARE(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED), DWORD(0));
    QVERIFY(attributes & FILE_ATTRIBUTE_ARCHIVE);
#endif
}

void TestFileWriter::room_for_a_name()
{
    const std::size_t overhead = FileWriter::temporary_name_overhead;
#ifdef _WIN32
    // 259 characters for the whole path, a separator, and the temporary name.
    const QString native_folder = QDir::toNativeSeparators(folder());
    const std::size_t path_room = 259 - static_cast<std::size_t>(native_folder.size()) - 1;
    QCOMPARE(FileWriter::room_for_name(to_fs_path(native_folder)),
             std::min<std::size_t>(255, path_room) - overhead);
    const QString deep = QStringLiteral("C:\\") + QString(240, u'd');
    QCOMPARE(FileWriter::room_for_name(to_fs_path(deep)), std::size_t(0));
#else
    // The file system's own limit, less the temporary name's additions.
    QCOMPARE(
        FileWriter::room_for_name(to_fs_path(folder())),
        static_cast<std::size_t>(pathconf(QFile::encodeName(folder()).constData(), _PC_NAME_MAX)) -
            overhead);
    // And a name of that length can be written and put in place.
    const QString longest(static_cast<qsizetype>(FileWriter::room_for_name(to_fs_path(folder()))),
                          u'n');
    FileWriter writer;
    QCOMPARE(writer.open(to_fs_path(folder()), to_fs_path(longest), FileWriter::Temporary::named),
             std::error_code());
    QCOMPARE(writer.write("x", 1), std::error_code());
    QCOMPARE(writer.commit(1), std::error_code());
    QCOMPARE(entries(), QStringList{longest});
#endif
}

QTEST_GUILESS_MAIN(TestFileWriter)
#include "tst_file_writer.moc"
