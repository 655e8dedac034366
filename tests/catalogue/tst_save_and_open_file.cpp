#include "app/shared/System.h"
#include "catalogue/CatalogueOperations.h"
#include "catalogue/ContentUrls.h"
#include "catalogue/FileUrl.h"
#include "catalogue/FileWriter.h"
#include "support/CatalogueFixtures.h"
#include "support/Compressed.h"
#include "support/MountNamespace.h"
#include "support/PathLimit.h"
#include "support/StdoutCapture.h"
#include "support/TestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif
#include <algorithm>
#include <iterator>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(FileWriter::Temporary)

namespace {

// A pack's bytes that compress as real ones do, some runs and some variety.
QByteArray pack_bytes()
{
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "icon " + QByteArray::number(i % 977) + ';';
    return bytes;
}

} // namespace

// Downloads from the real HTTPS test server into a temporary program folder and
// hands the file over through a stand-in for "open" (a real child process) or
// for the Windows shell.
class TestSaveAndOpenFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saves_then_hands_over_on_macos();
    void saved_under_the_last_component_data();
    void saved_under_the_last_component();
    void names_that_would_mislead_are_saved_plain_data();
    void names_that_would_mislead_are_saved_plain();
    void value_making_no_address();
    void value_naming_no_file_data();
    void value_naming_no_file();
    void failed_download_keeps_the_earlier_copy_data();
    void failed_download_keeps_the_earlier_copy();
    void where_downloads_go_data();
    void where_downloads_go();
    void only_stream_deck_files_are_saved_data();
    void only_stream_deck_files_are_saved();
    void whole_answers_are_saved_data();
    void whole_answers_are_saved();
    void a_link_at_the_name_is_replaced_data();
    void a_link_at_the_name_is_replaced();
    void a_full_disk_keeps_the_earlier_copy();
    void a_folder_moved_during_the_download_data();
    void a_folder_moved_during_the_download();
    void a_path_longer_than_the_system_takes();
    void the_whole_size_shows_before_the_hand_off();
    void names_too_long_are_shortened();
    void named_temporary_files_and_their_leftovers();
    void a_second_program_leaves_a_download_in_progress_data();
    void a_second_program_leaves_a_download_in_progress();
    void macos_open_failing_data();
    void macos_open_failing();
    void windows_hand_off_data();
    void windows_hand_off();
    void unsupported_system_keeps_the_file();

private:
    QString program() const { return temp->path() + QStringLiteral("/program folder"); }
    // A saved file's path as the program prints it, in the system's own form.
    QString saved(const QString& name) const
    {
        return QDir::toNativeSeparators(program() + u'/' + name);
    }
    QString stream_deck_app() const { return test_stream_deck_app; }
    QStringList open_calls() const { return open->calls(); }

    // The catalogue on `system`, whose downloads may be no larger than
    // `download_limit`, or the program's own limit when it is 0.
    CatalogueOperations& catalogue(System system = System::macos,
                                   std::chrono::milliseconds hand_off_wait = 50ms,
                                   qint64 download_limit = 0);
    // Where the server holds a file value of the icons manifest (one without dot segments).
    static QString served_path(const QString& value)
    {
        return QStringLiteral("/attachments/icons/") + percent_encode_file_value(value);
    }
    // Downloads a pack's file value as a click on its button does.
    void download(const QString& value)
    {
        operations->save_and_open_file(
            value, resolve_file_url(content_urls_for(server->origin()).icons_url, value));
    }
    QStringList files_in_program_folder() const
    {
        return QDir(program()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<OpenStandIn> open;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<CatalogueOperations> operations;
    QString downloads; // the user's Downloads folder, where the program folder takes no file
    QStringList shell_opened;
    QString shell_error;
};

void TestSaveAndOpenFile::init()
{
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    QVERIFY(QDir().mkpath(program()));
    open = std::make_unique<OpenStandIn>(temp->path());
    server = std::make_unique<TestServer>();
    QVERIFY2(server->ready(), "the content server fixture is not running");
    shell_opened.clear();
    shell_error.clear();
    downloads = temp->path() + QStringLiteral("/Downloads");
    QVERIFY(QDir().mkpath(downloads));
}

void TestSaveAndOpenFile::cleanup()
{
    operations.reset();
    server.reset();
    open.reset();
    temp.reset();
}

CatalogueOperations& TestSaveAndOpenFile::catalogue(System system,
                                                    std::chrono::milliseconds hand_off_wait,
                                                    qint64 download_limit)
{
    CatalogueSettings settings = catalogue_settings(*server, program(), *open, hand_off_wait);
    if (download_limit > 0)
        settings.transfer.limits.download_size = download_limit;
    settings.downloads_folder = downloads;
    settings.hand_off.shell_open = [this](const QString& target) -> Outcome<> {
        shell_opened << target;
        if (!shell_error.isEmpty())
            return Failure{shell_error};
        return {};
    };
    operations = std::make_unique<CatalogueOperations>(settings, system, stream_deck_app());
    return *operations;
}

void TestSaveAndOpenFile::saves_then_hands_over_on_macos()
{
    const QString value = QStringLiteral("Blender Pack.streamDeckIconPack");
    server->serve(served_path(value), "pack bytes");
    catalogue();

    StdoutCapture output;
    download(value);
    download(value); // a second time replaces the file and hands it over again

    const QString line =
        QStringLiteral("File successfully downloaded and saved as ") + saved(value);
    QCOMPARE(output.lines(), (QStringList{line, line}));
    QFile file(saved(value));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("pack bytes"));
    QCOMPARE(files_in_program_folder(), QStringList{value});
    // Each time the app is started first, then handed the file: one argument a call.
    QCOMPARE(open_calls(), (QStringList{opened(stream_deck_app()), opened(saved(value)),
                                        opened(stream_deck_app()), opened(saved(value))}));

    const auto requests = server->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].path, served_path(value));
    QCOMPARE(requests[0].header(QStringLiteral("User-Agent")),
             QString::fromLatin1(browser_user_agent));
    // No Accept header of its own: the User-Agent and the codings the program
    // decodes alone besides the Host.
    QCOMPARE(requests[0].header(QStringLiteral("Accept-Encoding")),
             QStringLiteral("gzip, deflate"));
    QCOMPARE(requests[0].header_names(),
             (QStringList{QStringLiteral("Host"), QStringLiteral("User-Agent"),
                          QStringLiteral("Accept-Encoding")}));
}

void TestSaveAndOpenFile::saved_under_the_last_component_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("saved_as");
    QTest::newRow("folder parts") << QStringLiteral("packs/2024/Dark.streamDeckIconPack")
                                  << QStringLiteral("Dark.streamDeckIconPack");
    QTest::newRow("backslashes") << QStringLiteral("packs\\..\\..\\Dark.streamDeckIconPack")
                                 << QStringLiteral("Dark.streamDeckIconPack");
    QTest::newRow("non-ASCII name") << QStringLiteral("Zoë/Ñandú.streamDeckIconPack")
                                    << QStringLiteral("Ñandú.streamDeckIconPack");
    // A colon is a path, not a scheme, and no drive or stream in the saved name.
    QTest::newRow("colon and spaces") << QStringLiteral("Blender 4: Dark.streamDeckIconPack")
                                      << QStringLiteral("Blender 4_ Dark.streamDeckIconPack");
    QTest::newRow("a name that would be absolute")
        << QStringLiteral("sub/:x.streamDeckIconPack") << QStringLiteral("_x.streamDeckIconPack");
    QTest::newRow("a name that would be drive-relative")
        << QStringLiteral("sub/C:evil.streamDeckProfile")
        << QStringLiteral("C_evil.streamDeckProfile");
}

void TestSaveAndOpenFile::saved_under_the_last_component()
{
    QFETCH(QString, value);
    QFETCH(QString, saved_as);
    server->serve(served_path(value), "pack bytes");
    catalogue();
    // Run from another folder: nothing may land in the working directory.
    const QString elsewhere = temp->path() + QStringLiteral("/working directory");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString working_directory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere));

    StdoutCapture output;
    download(value);
    QVERIFY(QDir::setCurrent(working_directory));
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(output.lines().value(0),
             QStringLiteral("File successfully downloaded and saved as ") + saved(saved_as));
    QCOMPARE(files_in_program_folder(), QStringList{saved_as});
    QCOMPARE(server->requests().value(0).path, served_path(value));
}

void TestSaveAndOpenFile::names_that_would_mislead_are_saved_plain_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("saved_name");
    QTest::newRow("escape") << QStringLiteral("Red\x1b[31m.streamDeckIconPack")
                            << QStringLiteral("Red_[31m.streamDeckIconPack");
    QTest::newRow("carriage return and line feed")
        << QStringLiteral("Two\r\nLines.streamDeckIconPack")
        << QStringLiteral("Two__Lines.streamDeckIconPack");
    QTest::newRow("a leading dot, which would hide the file")
        << QStringLiteral("..streamDeckIconPack") << QStringLiteral("_.streamDeckIconPack");
}

// A name with control characters would be a real file's name, printed over two
// lines or with a terminal's escape; one with a leading dot a hidden file.
void TestSaveAndOpenFile::names_that_would_mislead_are_saved_plain()
{
    QFETCH(QString, value);
    QFETCH(QString, saved_name);
    server->serve(served_path(value), "pack bytes");
    catalogue();

    StdoutCapture output;
    download(value);
    QCOMPARE(output.lines(),
             QStringList{QStringLiteral("File successfully downloaded and saved as ") +
                         saved(saved_name)});
    QCOMPARE(files_in_program_folder(), QStringList{saved_name});
}

void TestSaveAndOpenFile::value_making_no_address()
{
    const QString value = QStringLiteral("//c&n.example/x.streamDeckIconPack");
    catalogue();

    StdoutCapture output;
    download(value);
    QCOMPARE(output.lines(),
             QStringList{QStringLiteral("Failed to download the file. Error: \"") + value +
                         QStringLiteral("\" does not make a valid address")});
    QVERIFY(files_in_program_folder().isEmpty());
    QVERIFY(open_calls().isEmpty());
}

void TestSaveAndOpenFile::value_naming_no_file_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("served_at");
    QTest::newRow("ends with a slash")
        << QStringLiteral("packs/") << QStringLiteral("/attachments/icons/packs/");
    QTest::newRow("ends with ..") << QStringLiteral("packs/..")
                                  << QStringLiteral("/attachments/icons/");
    QTest::newRow("is .") << QStringLiteral(".") << QStringLiteral("/attachments/icons/");
    QTest::newRow("ends with \\..")
        << QStringLiteral("packs\\..") << QStringLiteral("/attachments/icons/packs%5C..");
}

void TestSaveAndOpenFile::value_naming_no_file()
{
    QFETCH(QString, value);
    QFETCH(QString, served_at);
    server->serve(served_at, "pack bytes");
    catalogue();

    StdoutCapture output;
    download(value);
    // The request is answered first; only saving fails.
    QCOMPARE(server->requests().size(), 1);
    QCOMPARE(server->requests()[0].path, served_at);
    QCOMPARE(output.lines(), QStringList{QStringLiteral("Failed to download the file. Error: \"") +
                                         value + QStringLiteral("\" does not name a file")});
    QVERIFY(files_in_program_folder().isEmpty());
    QVERIFY(open_calls().isEmpty());
}

void TestSaveAndOpenFile::failed_download_keeps_the_earlier_copy_data()
{
    QTest::addColumn<TestServer::Answer>("answer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qint64>("download_limit"); // 0: the program's own
    QTest::newRow("error status") << TestServer::Answer(404, "gone")
                                  << QStringLiteral("404 Not Found") << qint64(0);
    QTest::newRow("body cut short")
        << TestServer::Answer(200, QByteArray(100000, 'x'), TestServer::Mode::cut)
        << QStringLiteral("transfer closed with 100001 bytes remaining to read") << qint64(0);
    QTest::newRow("no answer") << TestServer::Answer(200, "x", TestServer::Mode::silence)
                               << QStringLiteral("Operation too slow. Less than 1 bytes/sec "
                                                 "transferred the last 1 seconds")
                               << qint64(0);
    QTest::newRow("a byte every two seconds")
        << TestServer::Answer(200, "xxxx", TestServer::Mode::drip)
        << QStringLiteral("Operation too slow. Less than 1 bytes/sec "
                          "transferred the last 1 seconds")
        << qint64(0);
    TestServer::Answer announced_too_large(200, {}, TestServer::Mode::generated);
    announced_too_large.size = (qint64(2) << 30) + 1;
    QTest::newRow("announced larger than 2 GiB")
        << announced_too_large << QStringLiteral("the answer is larger than 2 GiB") << qint64(0);
    QTest::newRow("a body without end, past the limit")
        << TestServer::Answer(200, {}, TestServer::Mode::endless)
        << QStringLiteral("the answer is larger than 4 MiB") << qint64(4 << 20);

    // Only a "200 OK" with a body, of the length announced, is a whole file.
    QTest::newRow("204 No Content") << TestServer::Answer(204, {})
                                    << QStringLiteral("the server answered \"204 No Content\", "
                                                      "not the whole file")
                                    << qint64(0);
    QTest::newRow("206 to a request without a range")
        << TestServer::Answer(206, "part of it")
        << QStringLiteral("the server answered \"206 Partial Content\", not the whole file")
        << qint64(0);
    QTest::newRow("another success status")
        << TestServer::Answer(203, "pack bytes")
        << QStringLiteral("the server answered \"203 Non-Authoritative Information\", not the "
                          "whole file")
        << qint64(0);
    QTest::newRow("an empty body") << TestServer::Answer(200, {})
                                   << QStringLiteral("the server sent an empty file") << qint64(0);
    QTest::newRow("two lengths that disagree")
        << TestServer::Answer::raw("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n"
                                   "Content-Length: 5\r\nConnection: close\r\n\r\n1234567")
        << QStringLiteral("the server announced disagreeing lengths") << qint64(0);
    QTest::newRow("a list of lengths that disagree")
        << TestServer::Answer::raw("HTTP/1.1 200 OK\r\nContent-Length: 5, 7\r\n"
                                   "Connection: close\r\n\r\n1234567")
        << QStringLiteral("the server announced disagreeing lengths") << qint64(0);
    // Without a length or chunks, a connection cut in the middle cannot be
    // told from one closed at the end.
    QTest::newRow("no length, the body ends with the connection")
        << TestServer::Answer(200, QByteArray(700000, 'x'), TestServer::Mode::close)
        << QStringLiteral("the server did not say where the file ends") << qint64(0);
    QTest::newRow("HTTP/1.0 without a length")
        << TestServer::Answer::raw("HTTP/1.0 200 OK\r\n\r\n1234567")
        << QStringLiteral("the server did not say where the file ends") << qint64(0);

    // curl reads these bodies to the end of the connection and calls a cut
    // one whole: only "Transfer-Encoding: chunked" itself marks an end.
    const QString malformed =
        QStringLiteral("the server sent a malformed Transfer-Encoding header");
    const QByteArray half_a_body = "\r\n\r\n7\r\n1234";
    QTest::newRow("Transfer-Encoding, a space before the colon")
        << TestServer::Answer::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding : chunked" + half_a_body)
        << malformed << qint64(0);
    QTest::newRow("Transfer-Encoding, a tab before the colon")
        << TestServer::Answer::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding\t: chunked" + half_a_body)
        << malformed << qint64(0);
    QTest::newRow("Transfer-Encoding: xchunked")
        << TestServer::Answer::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: xchunked" + half_a_body)
        << QStringLiteral("the server sent the answer in a transfer coding this program does not "
                          "read (xchunked)")
        << qint64(0);
    QTest::newRow("Transfer-Encoding: gzip, chunked")
        << TestServer::Answer::raw(
               "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" +
               QByteArray::number(compressed("1234567", Coding::gzip).size(), 16) + "\r\n" +
               compressed("1234567", Coding::gzip) + "\r\n0\r\n\r\n")
        << QStringLiteral("the server sent the answer in a transfer coding this program does not "
                          "read (gzip, chunked)")
        << qint64(0);

    // A compressed body counts only when its stream reached its own end.
    const QByteArray pack = pack_bytes();
    const QByteArray gzipped = compressed(pack, Coding::gzip);
    QByteArray damaged = gzipped;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    const QString ends_early = QStringLiteral("the server's compressed file ends before its end");
    QTest::newRow("gzip, damaged")
        << coded_answer(damaged, QStringLiteral("gzip"))
        << QStringLiteral("the server sent a damaged compressed file") << qint64(0);
    QTest::newRow("gzip, cut short inside a length that matches")
        << coded_answer(gzipped.first(gzipped.size() / 2), QStringLiteral("gzip")) << ends_early
        << qint64(0);
    QTest::newRow("gzip without its trailer")
        << coded_answer(gzipped.chopped(8), QStringLiteral("gzip")) << ends_early << qint64(0);
    QTest::newRow("gzip, cut short, no length")
        << coded_answer(gzipped.first(gzipped.size() / 2), QStringLiteral("gzip"),
                        TestServer::Mode::close)
        << ends_early << qint64(0);
    QTest::newRow("gzip, with more after its end")
        << coded_answer(gzipped + "more", QStringLiteral("gzip"))
        << QStringLiteral("the server sent more after the end of the compressed file") << qint64(0);
    const QByteArray two_members = compressed(pack.first(pack.size() / 2), Coding::gzip) +
                                   compressed(pack.sliced(pack.size() / 2), Coding::gzip);
    QTest::newRow("gzip of two members, no length, the body ends with the connection")
        << coded_answer(two_members, QStringLiteral("gzip"), TestServer::Mode::close)
        << QStringLiteral("the server did not say where the file ends") << qint64(0);
    QTest::newRow("gzip of two members, the second cut short")
        << coded_answer(two_members.chopped(20), QStringLiteral("gzip")) << ends_early << qint64(0);
    QTest::newRow("gzip of two members that decode past the limit together")
        << coded_answer(compressed(QByteArray(3 << 20, '\0'), Coding::gzip) +
                            compressed(QByteArray(3 << 20, '\0'), Coding::gzip),
                        QStringLiteral("gzip"))
        << QStringLiteral("the answer is larger than 4 MiB") << qint64(4 << 20);
    QTest::newRow("deflate with a gzip member after it")
        << coded_answer(compressed(pack, Coding::deflate) + compressed(pack, Coding::gzip),
                        QStringLiteral("deflate"))
        << QStringLiteral("the server sent more after the end of the compressed file") << qint64(0);
    const QByteArray raw_deflate = compressed(pack, Coding::raw_deflate);
    QTest::newRow("raw deflate, cut short inside a length that matches")
        << coded_answer(raw_deflate.first(raw_deflate.size() / 2), QStringLiteral("deflate"))
        << ends_early << qint64(0);
    QTest::newRow("raw deflate, with more after its end")
        << coded_answer(raw_deflate + "more", QStringLiteral("deflate"))
        << QStringLiteral("the server sent more after the end of the compressed file") << qint64(0);
    // 5 MiB of zeros make a few kilobytes of gzip: the limit is on what they decode to.
    QTest::newRow("gzip that decodes past the limit")
        << coded_answer(compressed(QByteArray(5 << 20, '\0'), Coding::gzip), QStringLiteral("gzip"))
        << QStringLiteral("the answer is larger than 4 MiB") << qint64(4 << 20);
    QTest::newRow("a coding the program does not read")
        << coded_answer(pack, QStringLiteral("br"))
        << QStringLiteral("the server sent the file in a coding this program does not read (br)")
        << qint64(0);
    QTest::newRow("two codings")
        << coded_answer(compressed(gzipped, Coding::gzip), QStringLiteral("gzip, gzip"))
        << QStringLiteral(
               "the server sent the file in a coding this program does not read (gzip, gzip)")
        << qint64(0);

    // What the server words is printed as one line that reads as it is.
    QTest::newRow("a reason phrase with a right-to-left override")
        << TestServer::Answer::raw("HTTP/1.1 404 Not\xe2\x80\xae"
                                   "Found\r\nContent-Length: 0\r\n\r\n")
        << QStringLiteral("404 Not\\u202eFound") << qint64(0);
    QTest::newRow("a reason phrase of 300 characters")
        << TestServer::Answer::raw("HTTP/1.1 404 " + QByteArray(300, 'R') +
                                   "\r\nContent-Length: 0\r\n\r\n")
        << QStringLiteral("404 ") + QString(196, u'R') + QStringLiteral("\u2026") << qint64(0);
}

void TestSaveAndOpenFile::failed_download_keeps_the_earlier_copy()
{
    QFETCH(TestServer::Answer, answer);
    QFETCH(QString, error);
    QFETCH(qint64, download_limit);
    const QString value = QStringLiteral("Pack.streamDeckIconPack");
    QFile earlier(saved(value));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier copy");
    earlier.close();
    server->serve(served_path(value), answer);
    catalogue(System::macos, 50ms, download_limit);

    StdoutCapture output;
    download(value);
    const QStringList lines = output.lines();
    QCOMPARE(lines, QStringList{QStringLiteral("Failed to download the file. Error: ") + error});
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier copy"));
    QCOMPARE(files_in_program_folder(), QStringList{value}); // no partial file left beside it
    QVERIFY(open_calls().isEmpty());
}

void TestSaveAndOpenFile::where_downloads_go_data()
{
    QTest::addColumn<QString>("program_folder");   // below the temporary folder
    QTest::addColumn<QString>("downloads_folder"); // the same; "Downloads" is there
    QTest::addColumn<QString>("saved_in");         // "program", "downloads" or the failure
    const QString there = QStringLiteral("Downloads");
    QTest::newRow("a program folder that takes a file")
        << QStringLiteral("program folder") << there << QStringLiteral("program");
    // A folder whose parent is a file cannot take one, even for the superuser.
    QTest::newRow("a program folder that cannot take a file")
        << QStringLiteral("a file/program folder") << there << QStringLiteral("downloads");
    QTest::newRow("inside an app bundle")
        << QStringLiteral("Vantorix.app/Contents/MacOS") << there << QStringLiteral("downloads");
    // Then the line names the folder, and nothing is fetched.
    QTest::newRow("neither folder takes a file")
        << QStringLiteral("a file/program folder") << QStringLiteral("a file/Downloads")
        << QStringLiteral("the folder {temp}/a file/Downloads cannot be used: Not a directory");
    QTest::newRow("a Downloads folder that is not there")
        << QStringLiteral("a file/program folder") << QStringLiteral("no such folder/Downloads")
        << QStringLiteral(
               "the folder {temp}/no such folder/Downloads cannot be used: No such file or "
               "directory");
    // A folder that can be listed but takes no file is found before the request too.
    QTest::newRow("a Downloads folder on a read-only mount")
        << QStringLiteral("a file/program folder") << QStringLiteral("read-only Downloads")
        << QStringLiteral(
               "the folder {temp}/read-only Downloads cannot be used: Read-only file system");
    QTest::newRow("no Downloads folder known")
        << QStringLiteral("a file/program folder") << QString()
        << QStringLiteral("there is no folder to save downloads in");
}

void TestSaveAndOpenFile::where_downloads_go()
{
    QFETCH(QString, program_folder);
    QFETCH(QString, downloads_folder);
    QFETCH(QString, saved_in);
    const QString value = QStringLiteral("Pack.streamDeckIconPack");
    server->serve(served_path(value), "pack bytes");
    QFile in_the_way(temp->path() + QStringLiteral("/a file"));
    QVERIFY(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.close();
    const QString folder = temp->path() + u'/' + program_folder;
    if (!program_folder.startsWith(QLatin1String("a file")))
        QVERIFY(QDir().mkpath(folder));
    downloads = downloads_folder.isEmpty() ? QString() : temp->path() + u'/' + downloads_folder;
    if (downloads_folder.startsWith(QLatin1String("read-only"))) {
        QVERIFY(QDir().mkpath(downloads));
        const QString problem = mount_small_file_system(downloads, 64 * 1024, true);
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
    }
    const auto unmount = qScopeGuard([this, downloads_folder] {
        if (downloads_folder.startsWith(QLatin1String("read-only")))
            unmount_small_file_system(downloads);
    });
    CatalogueSettings settings = catalogue_settings(*server, folder, *open);
    settings.downloads_folder = downloads;
    operations = std::make_unique<CatalogueOperations>(settings, System::macos, stream_deck_app());

    StdoutCapture output;
    download(value);
    const QStringList lines = output.lines();
    if (saved_in != QLatin1String("program") && saved_in != QLatin1String("downloads")) {
        QCOMPARE(lines,
                 QStringList{QStringLiteral("Failed to download the file. Error: ") +
                             QString(saved_in).replace(QStringLiteral("{temp}"), temp->path())});
        QVERIFY(server->requests().isEmpty());
        QVERIFY(open_calls().isEmpty());
        return;
    }
    // The line names where the file really went, and that file is handed over.
    const QString path = QDir::toNativeSeparators(
        (saved_in == QLatin1String("program") ? folder : downloads) + u'/' + value);
    QCOMPARE(lines,
             QStringList{QStringLiteral("File successfully downloaded and saved as ") + path});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("pack bytes"));
    QCOMPARE(open_calls(), (QStringList{opened(stream_deck_app()), opened(path)}));
    if (saved_in == QLatin1String("downloads") && QFileInfo(folder).isDir())
        QVERIFY(QDir(folder).isEmpty());
}

void TestSaveAndOpenFile::only_stream_deck_files_are_saved_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("saved");
    QTest::newRow("profile") << QStringLiteral("a.streamDeckProfile") << true;
    QTest::newRow("icon pack, other letter case") << QStringLiteral("a.STREAMDECKICONPACK") << true;
    // Anything else could be run by the system's handler, or by the program
    // itself the next time it starts.
    QTest::newRow("the program's own name")
        << QStringLiteral("vantorix-blender-components") << false;
    QTest::newRow("a DLL beside the program") << QStringLiteral("Qt6Core.dll") << false;
    QTest::newRow("shell script") << QStringLiteral("a.command") << false;
    QTest::newRow("profile name, other ending")
        << QStringLiteral("a.streamDeckProfile.bat") << false;
    QTest::newRow("no ending") << QStringLiteral("streamDeckProfile") << false;
    // Unicode's case folding takes the Kelvin sign for "k"; no system does.
    QTest::newRow("a look-alike letter") << QStringLiteral("a.streamDec\u212AProfile") << false;
}

void TestSaveAndOpenFile::only_stream_deck_files_are_saved()
{
    QFETCH(QString, value);
    QFETCH(bool, saved);
    server->serve(served_path(value), "content");
    catalogue();

    StdoutCapture output;
    download(value);
    if (saved) {
        QCOMPARE(output.lines(), QStringList{QStringLiteral("File successfully downloaded and "
                                                            "saved as ") +
                                             this->saved(value)});
        QCOMPARE(open_calls().size(), 2);
        return;
    }
    // Refused before anything is asked of the server or written.
    QCOMPARE(output.lines(),
             QStringList{QStringLiteral("Failed to download the file. Error: \"") + value +
                         QStringLiteral("\" is not a Stream Deck profile or icon pack")});
    QVERIFY(server->requests().isEmpty());
    QVERIFY(files_in_program_folder().isEmpty());
    QVERIFY(open_calls().isEmpty());
}

void TestSaveAndOpenFile::whole_answers_are_saved_data()
{
    QTest::addColumn<TestServer::Answer>("answer");
    QTest::addColumn<QByteArray>("saved_bytes");
    QTest::addColumn<qint64>("download_limit"); // 0: the program's own
    QTest::newRow("a length given twice, the same")
        << TestServer::Answer::raw(
               "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nContent-Length: 7\r\n\r\n1234567")
        << QByteArray("1234567") << qint64(0);
    QTest::newRow("a list of the same length")
        << TestServer::Answer::raw("HTTP/1.1 200 OK\r\nContent-Length: 7, 7\r\n\r\n1234567")
        << QByteArray("1234567") << qint64(0);
    // A chunked body's length header means nothing.
    QTest::newRow("chunked, with a length that does not match")
        << TestServer::Answer::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"
                                   "Content-Length: 3\r\n\r\n4\r\n1234\r\n3\r\n567\r\n0\r\n\r\n")
        << QByteArray("1234567") << qint64(0);
    // A compressed file is saved as the server meant it: decoded.
    const QByteArray pack = pack_bytes();
    const QByteArray gzipped = compressed(pack, Coding::gzip);
    QTest::newRow("gzip, with its length")
        << coded_answer(gzipped, QStringLiteral("gzip")) << pack << qint64(0);
    QTest::newRow("gzip, chunked")
        << coded_answer(gzipped, QStringLiteral("gzip"), TestServer::Mode::chunked) << pack
        << qint64(0);
    QTest::newRow("x-gzip") << coded_answer(gzipped, QStringLiteral("x-gzip")) << pack << qint64(0);
    QTest::newRow("deflate") << coded_answer(compressed(pack, Coding::deflate),
                                             QStringLiteral("deflate"))
                             << pack << qint64(0);
    // Every member of a gzip body is the file's, as from `cat a.gz b.gz`.
    QByteArray three_members;
    for (qsizetype start = 0; start < pack.size(); start += pack.size() / 3 + 1)
        three_members += compressed(
            pack.sliced(start, std::min(pack.size() / 3 + 1, pack.size() - start)), Coding::gzip);
    QTest::newRow("gzip of three members, with its length")
        << coded_answer(three_members, QStringLiteral("gzip")) << pack << qint64(0);
    QTest::newRow("gzip of three members, chunked")
        << coded_answer(three_members, QStringLiteral("gzip"), TestServer::Mode::chunked) << pack
        << qint64(0);
    QTest::newRow("gzip with an empty member last")
        << coded_answer(gzipped + compressed({}, Coding::gzip), QStringLiteral("gzip")) << pack
        << qint64(0);
    const QByteArray raw_deflate = compressed(pack, Coding::raw_deflate);
    QTest::newRow("deflate sent raw, without the zlib wrapper")
        << coded_answer(raw_deflate, QStringLiteral("deflate")) << pack << qint64(0);
    QTest::newRow("deflate sent raw, chunked")
        << coded_answer(raw_deflate, QStringLiteral("deflate"), TestServer::Mode::chunked) << pack
        << qint64(0);
    // The stream's own end proves the file whole where no length does.
    QTest::newRow("gzip, no length, the body ends with the connection")
        << coded_answer(gzipped, QStringLiteral("gzip"), TestServer::Mode::close) << pack
        << qint64(0);
    // The file behind a redirect whose own body has a length of its own: only
    // the final answer's length counts.
    QTest::newRow("behind a 302 with a body and a length of its own")
        << TestServer::Answer::raw("HTTP/1.1 302 Found\r\nLocation: moved.streamDeckIconPack\r\n"
                                   "Content-Length: 5\r\n\r\nmoved")
        << QByteArray("1234567") << qint64(0);
    // A file of exactly the limit is within it.
    QTest::newRow("exactly the size limit") << TestServer::Answer(200, QByteArray(64 * 1024, 'x'))
                                            << QByteArray(64 * 1024, 'x') << qint64(64 * 1024);
}

void TestSaveAndOpenFile::whole_answers_are_saved()
{
    QFETCH(TestServer::Answer, answer);
    QFETCH(QByteArray, saved_bytes);
    QFETCH(qint64, download_limit);
    const QString value = QStringLiteral("Pack.streamDeckIconPack");
    server->serve(served_path(value), answer);
    server->serve(QStringLiteral("/attachments/icons/moved.streamDeckIconPack"), "1234567");
    catalogue(System::macos, 50ms, download_limit);

    StdoutCapture output;
    download(value);
    QCOMPARE(
        output.lines(),
        QStringList{QStringLiteral("File successfully downloaded and saved as ") + saved(value)});
    QFile file(saved(value));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved_bytes);
}

void TestSaveAndOpenFile::a_link_at_the_name_is_replaced_data()
{
    QTest::addColumn<bool>("dangling");
    QTest::newRow("a link to a file outside the folder") << false;
    QTest::newRow("a dangling link") << true;
}

// A link at the saved name is replaced by the download; whatever it pointed at
// stays as it was.
void TestSaveAndOpenFile::a_link_at_the_name_is_replaced()
{
    QFETCH(bool, dangling);
    if (current_system() == System::windows)
        QSKIP("links to files need a right that Windows users rarely hold");
    const QString value = QStringLiteral("Pack.streamDeckIconPack");
    const QString outside = temp->path() + QStringLiteral("/outside.txt");
    if (!dangling) {
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
    }
    QVERIFY(QFile::link(outside, saved(value)));
    server->serve(served_path(value), "pack bytes");
    catalogue();

    StdoutCapture output;
    download(value);
    QCOMPARE(output.lines().value(0),
             QStringLiteral("File successfully downloaded and saved as ") + saved(value));
    QVERIFY(!QFileInfo(saved(value)).isSymLink());
    QFile saved_file(saved(value));
    QVERIFY(saved_file.open(QIODevice::ReadOnly));
    QCOMPARE(saved_file.readAll(), QByteArray("pack bytes"));
    if (dangling) {
        QVERIFY(!QFile::exists(outside));
    } else {
        QFile file(outside);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the user's own file"));
    }
    QCOMPARE(files_in_program_folder(), QStringList{value});
}

// A disk that fills in the middle of a download: the system's reason, and the
// earlier copy byte for byte. The program folder is a small file system of its
// own, mounted in a mount namespace of this process alone.
void TestSaveAndOpenFile::a_full_disk_keeps_the_earlier_copy()
{
    const QString problem = mount_small_file_system(program(), 64 * 1024);
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    const auto unmount = qScopeGuard([this] { unmount_small_file_system(program()); });
    const QString value = QStringLiteral("Pack.streamDeckIconPack");
    const QByteArray earlier_copy(10000, 'e');
    QFile earlier(saved(value));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    QCOMPARE(earlier.write(earlier_copy), earlier_copy.size());
    earlier.close();
    server->serve(served_path(value), QByteArray(200000, 'n'));
    catalogue();

    StdoutCapture output;
    download(value);
    QCOMPARE(output.lines(), QStringList{QStringLiteral("Failed to download the file. Error: No "
                                                        "space left on device")});
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), earlier_copy);
    QCOMPARE(files_in_program_folder(), QStringList{value});
    QVERIFY(open_calls().isEmpty());
}

void TestSaveAndOpenFile::a_folder_moved_during_the_download_data()
{
    QTest::addColumn<bool>("replaced"); // a new folder put at the old path
    QTest::newRow("renamed") << false;
    QTest::newRow("renamed and replaced by another") << true;
}

// The line and the hand-off name where the file is: the folder as the system
// knows it once the file is in place, not the path it had at the start.
void TestSaveAndOpenFile::a_folder_moved_during_the_download()
{
    QFETCH(bool, replaced);
    const QString value = QStringLiteral("Pack.streamDeckIconPack");
    const QByteArray pack = pack_bytes();
    server->serve(served_path(value), TestServer::Answer(200, pack, TestServer::Mode::trickle));
    CatalogueSettings settings = catalogue_settings(*server, program(), *open, 50ms);
    settings.transfer.limits.stall_time = trickle_stall_limit;
    operations = std::make_unique<CatalogueOperations>(settings, System::macos, stream_deck_app());
    const QString moved = temp->path() + QStringLiteral("/moved folder");
    QTimer::singleShot(1000, [&] {
        QVERIFY(QDir().rename(program(), moved));
        if (replaced)
            QVERIFY(QDir().mkpath(program()));
    });

    StdoutCapture output;
    download(value);
    const QString where = QDir::toNativeSeparators(moved + u'/' + value);
    QCOMPARE(output.lines(),
             QStringList{QStringLiteral("File successfully downloaded and saved as ") + where});
    QFile file(where);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pack);
    QVERIFY(!QFileInfo::exists(saved(value)));
    QCOMPARE(open_calls(), (QStringList{opened(stream_deck_app()), opened(where)}));
}

// A folder whose path fits the system's limit and a name that takes the whole
// path past it: the file is written through the folder, and found there.
void TestSaveAndOpenFile::a_path_longer_than_the_system_takes()
{
#ifdef _WIN32
    QSKIP("the path limit here is POSIX's");
#else
    const std::optional<long> limit = path_limit(temp->path());
    if (!limit)
        QSKIP("the system sets no path limit");
    QString folder = temp->path();
    const QString value = QStringLiteral("Pack.streamDeckIconPack");
    while (QFile::encodeName(folder).size() + 1 + value.size() < *limit) {
        const qsizetype room = *limit - 16 - QFile::encodeName(folder).size();
        folder += u'/' + QString(std::clamp<qsizetype>(room, 1, 200), u'd');
    }
    QVERIFY(QFile::encodeName(folder).size() < *limit);
    QVERIFY(QDir().mkpath(folder));
    server->serve(served_path(value), "pack bytes");
    CatalogueSettings settings = catalogue_settings(*server, folder, *open);
    settings.downloads_folder = downloads;
    operations = std::make_unique<CatalogueOperations>(settings, System::macos, stream_deck_app());
    const int held = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(held >= 0);
    // The temporary folder's own clean-up goes by path, which cannot reach the file.
    const auto remove = qScopeGuard([held] {
        ::unlinkat(held, "Pack.streamDeckIconPack", 0);
        ::close(held);
    });

    StdoutCapture output;
    download(value);
    const QString where = folder + u'/' + value;
    QCOMPARE(output.lines(),
             QStringList{QStringLiteral("File successfully downloaded and saved as ") + where});
    const int file = ::openat(held, "Pack.streamDeckIconPack", O_RDONLY);
    QVERIFY(file >= 0);
    char bytes[32] = {};
    const ssize_t got = ::read(file, bytes, sizeof bytes);
    ::close(file);
    QCOMPARE(QByteArray(bytes, int(got)), QByteArray("pack bytes"));
    QCOMPARE(open_calls(), (QStringList{opened(stream_deck_app()), opened(where)}));
#endif
}

// A download quicker than the bar's updates: however soon after the one before
// its last bytes come, the bar shows them, full, before it turns to the hand-off.
void TestSaveAndOpenFile::the_whole_size_shows_before_the_hand_off()
{
    const QString value = QStringLiteral("Pack.streamDeckIconPack");
    const QByteArray bytes(4 << 20, 'p');
    server->serve(served_path(value), bytes);
    catalogue();

    QList<DownloadStatus> heard;
    StdoutCapture output;
    operations->save_and_open_file(
        value, resolve_file_url(content_urls_for(server->origin()).icons_url, value),
        [&heard](const DownloadStatus& status) { heard << status; });
    QCOMPARE(output.lines().value(0),
             QStringLiteral("File successfully downloaded and saved as ") + saved(value));
    const auto handing_over = std::find_if(heard.cbegin(), heard.cend(), [](const auto& status) {
        return status.stage == DownloadStage::handing_over;
    });
    QVERIFY(handing_over != heard.cbegin() && handing_over != heard.cend());
    const DownloadStatus& last_received = *std::prev(handing_over);
    QCOMPARE(last_received.stage, DownloadStage::receiving);
    QCOMPARE(last_received.progress.received, qint64(bytes.size()));
    QCOMPARE(last_received.progress.total, qint64(bytes.size()));
}

void TestSaveAndOpenFile::names_too_long_are_shortened()
{
    if (current_system() == System::windows)
        QSKIP("Windows counts the whole path; its limit is tested in the writer's tests");
    // 300 bytes of stem: more than any file system here takes in one name.
    const QString value =
        QString(150, u'a') + QString(150, u'z') + QStringLiteral(".streamDeckIconPack");
    server->serve(served_path(value), "pack bytes");
    catalogue();

    StdoutCapture output;
    download(value);
    const QStringList saved_files = files_in_program_folder();
    QCOMPARE(saved_files.size(), 1);
    const QString name = saved_files.first();
    QVERIFY2(name.toUtf8().size() + FileWriter::temporary_name_overhead <= 255, qPrintable(name));
    QVERIFY(name.startsWith(QStringLiteral("aaa")));
    QVERIFY(name.endsWith(QStringLiteral("zzz.streamDeckIconPack")));
    QVERIFY(name.contains(QStringLiteral("a\u2026z")));
    QCOMPARE(
        output.lines(),
        QStringList{QStringLiteral("File successfully downloaded and saved as ") + saved(name)});
    QCOMPARE(open_calls().value(1), opened(saved(name)));

    // One letter with 200 combining marks is longer than any name may be: no
    // shortening keeps it whole, and the line says so rather than blaming the folder.
    const QString one_long_letter =
        QStringLiteral("e") + QString(200, u'\u0301') + QStringLiteral(".streamDeckIconPack");
    server->serve(served_path(one_long_letter), "pack bytes");
    StdoutCapture refused;
    download(one_long_letter);
    QCOMPARE(refused.lines(),
             QStringList{QStringLiteral("Failed to download the file. Error: \"") +
                         one_long_letter +
                         QStringLiteral("\" is too long for the file system of ") + program()});
    QCOMPARE(files_in_program_folder(), QStringList{name});
}

// The named temporary file that macOS uses, forced here: the download works
// alike, and a leftover of a crash is removed by the next download of that
// name, never a file that merely looks like one.
void TestSaveAndOpenFile::named_temporary_files_and_their_leftovers()
{
    const QString value = QStringLiteral("Pack.streamDeckIconPack");
    // What killed downloads left, of this name and of others.
    const QStringList leftovers{QStringLiteral(".Pack.streamDeckIconPack.vantorix-part-a1b2c3"),
                                QStringLiteral(".Pack.streamDeckIconPack.vantorix-part-zzzzzz"),
                                QStringLiteral(".Other.streamDeckProfile.vantorix-part-a1b2c3")};
    const QStringList look_alikes{QStringLiteral(".Pack.streamDeckIconPack.vantorix-part-A1B2C3"),
                                  QStringLiteral(".Pack.streamDeckIconPack.vantorix-part-a1b2c"),
                                  QStringLiteral(".Pack.streamDeckIconPack.vantorix-part-a1b2c3d"),
                                  QStringLiteral("..vantorix-part-a1b2c3"),
                                  QStringLiteral("Pack.streamDeckIconPack.vantorix-part-a1b2c3")};
    for (const QString& name : leftovers + look_alikes) {
        QFile file(program() + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("half a download");
    }
    // A folder with a leftover's name is no leftover either.
    QVERIFY(QDir(program()).mkdir(QStringLiteral(".Pack.streamDeckIconPack.vantorix-part-folder")));
    server->serve(served_path(value), "pack bytes");
    CatalogueSettings settings = catalogue_settings(*server, program(), *open, 50ms);
    settings.temporary_files = FileWriter::Temporary::named;
    operations = std::make_unique<CatalogueOperations>(settings, System::macos, stream_deck_app());

    StdoutCapture output;
    download(value);
    QCOMPARE(output.lines().value(0),
             QStringLiteral("File successfully downloaded and saved as ") + saved(value));
    QStringList expected = look_alikes;
    expected << value << QStringLiteral(".Pack.streamDeckIconPack.vantorix-part-folder");
    expected.sort();
    QStringList found = files_in_program_folder();
    found.sort();
    QCOMPARE(found, expected);
    QFile file(saved(value));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("pack bytes"));
}

// Another program that downloads into the same folder meanwhile, of the same
// name or another, leaves this one's file in progress alone.
void TestSaveAndOpenFile::a_second_program_leaves_a_download_in_progress_data()
{
    QTest::addColumn<FileWriter::Temporary>("kind");
    QTest::addColumn<QString>("second_name");
    QTest::newRow("named, another name")
        << FileWriter::Temporary::named << QStringLiteral("Other.streamDeckProfile");
    QTest::newRow("named, the same name")
        << FileWriter::Temporary::named << QStringLiteral("Slow.streamDeckIconPack");
    QTest::newRow("best kind") << FileWriter::Temporary::best
                               << QStringLiteral("Other.streamDeckProfile");
}

void TestSaveAndOpenFile::a_second_program_leaves_a_download_in_progress()
{
    QFETCH(FileWriter::Temporary, kind);
    QFETCH(QString, second_name);
    const QString value = QStringLiteral("Slow.streamDeckIconPack");
    const QByteArray bytes(64 * 1024, 's');
    server->serve(served_path(value), TestServer::Answer(200, bytes, TestServer::Mode::trickle));
    CatalogueSettings settings = catalogue_settings(*server, program(), *open, 50ms);
    settings.temporary_files = kind;
    settings.transfer.limits.stall_time = trickle_stall_limit;
    operations = std::make_unique<CatalogueOperations>(settings, System::macos, stream_deck_app());

    // Halfway through the download, the other program writes its file. It runs
    // beside the download, which goes on being served meanwhile, however long
    // a busy machine takes to start it.
    QProcess second;
    int second_exit = -1;
    connect(&second, &QProcess::finished, this, [&second_exit](int code, QProcess::ExitStatus how) {
        second_exit = how == QProcess::NormalExit ? code : -1;
    });
    QTimer::singleShot(1500, [&] {
        second.start(QStringLiteral(WRITE_BESIDE), {program(), second_name});
    });
    StdoutCapture output;
    download(value);
    QTRY_COMPARE_WITH_TIMEOUT(second_exit, 0, 30000);
    QCOMPARE(output.lines().value(0),
             QStringLiteral("File successfully downloaded and saved as ") + saved(value));
    QFile file(saved(value));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QStringList expected{value, second_name};
    expected.removeDuplicates();
    expected.sort();
    QStringList found = files_in_program_folder();
    found.sort();
    QCOMPARE(found, expected);
}

void TestSaveAndOpenFile::macos_open_failing_data()
{
    QTest::addColumn<QList<int>>("exit_statuses");
    QTest::addColumn<bool>("app_started");
    QTest::newRow("the app does not start") << QList<int>{1} << false;
    QTest::newRow("the file does not open") << QList<int>{0, 7} << true;
}

void TestSaveAndOpenFile::macos_open_failing()
{
    QFETCH(QList<int>, exit_statuses);
    QFETCH(bool, app_started);
    const QString value = QStringLiteral("Pack.streamDeckIconPack");
    server->serve(served_path(value), "pack bytes");
    open->set_exit_statuses(exit_statuses);
    // Where the app does not start, a pause so long that the download and the
    // failed start never come near it, however busy the machine: only the
    // pause itself could take that long.
    const std::chrono::milliseconds pause = app_started ? 2s : 60s;
    catalogue(System::macos, pause);

    StdoutCapture output;
    QElapsedTimer clock;
    clock.start();
    download(value);
    const qint64 elapsed = clock.elapsed();

    // open's own reason follows its status.
    const QString target = app_started ? saved(value) : stream_deck_app();
    const QString failed =
        QStringLiteral("\"open ") + target + QStringLiteral("\" ended with exit status ") +
        (app_started ? QStringLiteral("7") : QStringLiteral("1")) + QStringLiteral(": The file ") +
        target + QStringLiteral(" could not be opened.");
    QCOMPARE(
        output.lines(),
        (QStringList{QStringLiteral("File successfully downloaded and saved as ") + saved(value),
                     QStringLiteral("Failed to download the file. Error: ") + failed}));
    QCOMPARE(open_calls().size(), app_started ? 2 : 1);
    QVERIFY(QFile::exists(saved(value)));
    // The pause comes only after the app has started.
    if (app_started)
        QVERIFY2(elapsed >= pause.count(), qPrintable(QString::number(elapsed)));
    else
        QVERIFY2(elapsed < pause.count() / 2, qPrintable(QString::number(elapsed)));
}

void TestSaveAndOpenFile::windows_hand_off_data()
{
    QTest::addColumn<QString>("shell_failure");
    QTest::newRow("both opened") << QString();
    QTest::newRow("the shell cannot start the app")
        << QStringLiteral("The system cannot find the file specified.");
}

void TestSaveAndOpenFile::windows_hand_off()
{
    QFETCH(QString, shell_failure);
    const QString value = QStringLiteral("Pack.streamDeckProfile");
    server->serve(served_path(value), "profile bytes");
    shell_error = shell_failure;
    catalogue(System::windows);

    StdoutCapture output;
    download(value);
    QStringList expected{QStringLiteral("File successfully downloaded and saved as ") +
                         saved(value)};
    if (shell_failure.isEmpty()) {
        QCOMPARE(shell_opened, (QStringList{stream_deck_app(), saved(value)}));
    } else {
        expected << QStringLiteral("Failed to download the file. Error: ") + shell_failure;
        QCOMPARE(shell_opened, QStringList{stream_deck_app()});
    }
    QCOMPARE(output.lines(), expected);
    QVERIFY(open_calls().isEmpty());
}

void TestSaveAndOpenFile::unsupported_system_keeps_the_file()
{
    const QString value = QStringLiteral("Pack.streamDeckProfile");
    server->serve(served_path(value), "profile bytes");
    catalogue(System::other);

    StdoutCapture output;
    download(value);
    QCOMPARE(
        output.lines(),
        (QStringList{QStringLiteral("File successfully downloaded and saved as ") + saved(value),
                     QStringLiteral("Only Windows and MacOS are supported!")}));
    QVERIFY(QFile::exists(saved(value)));
    QVERIFY(open_calls().isEmpty());
    QVERIFY(shell_opened.isEmpty());
}

QTEST_MAIN(TestSaveAndOpenFile)
#include "tst_save_and_open_file.moc"
