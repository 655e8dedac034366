// The download writer on Windows, against real files in real folders: what
// each commit leaves on disk, wherever the process's working directory is.
#include "catalogue/FileWriter.h"

#include "SeamTests.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace fs = std::filesystem;
using namespace seam_tests;

namespace {

// Has spaces and a non-ASCII letter, so each test that saves under it also covers such names. The
// letter is written as an escape and does not depend on the source file's encoding.
const fs::path saved_name = L"Stream Deck Zo\u00EB.streamDeckProfile";

std::string message(const std::error_code& error)
{
    return error ? error.message() + " (" + std::to_string(error.value()) + ")" : "no error";
}

// A whole download of `bytes` into `folder`.
std::error_code download(const fs::path& folder, const std::string& bytes)
{
    // The writer is local, so it is destroyed on every return, early or not. What the callers then
    // find in the folder is what remains after both the commit and the destructor.
    FileWriter writer;
    if (const std::error_code error = writer.open(folder, saved_name))
        return error;
    if (const std::error_code error = writer.write(bytes.data(), bytes.size()))
        return error;
    // commit() is told how many bytes the download should have had; here that is the number just
    // written, so the count agrees.
    return writer.commit(bytes.size());
}

void expect_file(const fs::path& file, const std::string& bytes)
{
    // A missing or unreadable file is told apart from one with the wrong contents, and the value
    // has to be there before the comparison below dereferences it.
    const std::optional<std::string> found = read_file(file);
    check(found.has_value(), "nothing readable at " + utf8(file.native()));
    check(*found == bytes,
          utf8(file.native()) + " holds \"" + *found + "\", not \"" + bytes + "\"");
}

// The whole listing has to match, in the order entries() gives it, so a part file left beside the
// saved one fails the test just as a missing file does. An empty `names` asks for an empty folder.
void expect_only(const fs::path& folder, const std::vector<std::wstring>& names)
{
    const std::vector<std::wstring> found = entries(folder);
    std::string listed;
    for (const std::wstring& name : found)
        listed += " \"" + utf8(name) + "\"";
    check(found == names, "the folder holds" + (listed.empty() ? std::string(" nothing") : listed));
}

void commits_a_new_file()
{
    TemporaryFolder downloads;
    const std::error_code error = download(downloads.path(), "new copy");
    check(!error, "commit: " + message(error));
    expect_file(downloads.path() / saved_name, "new copy");
    expect_only(downloads.path(), {saved_name.native()});
    // On failure GetFileAttributesW gives INVALID_FILE_ATTRIBUTES, which has every bit set, so a
    // file that could not be queried fails this check too.
    const DWORD attributes = GetFileAttributesW((downloads.path() / saved_name).c_str());
    check((attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)) == 0,
          "the saved file keeps the writer's marks");
}

void replaces_an_earlier_copy(bool read_only)
{
    TemporaryFolder downloads;
    const fs::path earlier = downloads.path() / saved_name;
    write_file(earlier, "earlier copy");
    // Set only after the earlier copy is written, since the attribute would refuse that write. It
    // also makes Windows deny a plain replacement of the file, which the commit has to get past.
    if (read_only)
        SetFileAttributesW(earlier.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::error_code error = download(downloads.path(), "new copy");
    check(!error, "commit: " + message(error));
    expect_file(earlier, "new copy");
    expect_only(downloads.path(), {saved_name.native()});
}

// The Stream Deck app may still be reading the last copy: open with delete
// sharing, it is replaced all the same.
void replaces_a_copy_held_open()
{
    TemporaryFolder downloads;
    const fs::path earlier = downloads.path() / saved_name;
    write_file(earlier, "earlier copy");
    // Without FILE_SHARE_WRITE, nobody can open the earlier copy to overwrite it in place while
    // this handle is open. FILE_SHARE_DELETE leaves one way: giving its name to another file,
    // while the handle keeps the old one.
    const HANDLE reader =
        CreateFileW(earlier.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    check(reader != INVALID_HANDLE_VALUE, "could not hold the earlier copy open");
    const std::error_code error = download(downloads.path(), "new copy");
    // Closed before the result is checked, so the handle is released whatever the checks find.
    CloseHandle(reader);
    check(!error, "commit: " + message(error));
    expect_file(earlier, "new copy");
}

void leaves_a_folder_at_the_name()
{
    TemporaryFolder downloads;
    const fs::path folder = downloads.path() / saved_name;
    fs::create_directory(folder);
    // With a file inside, the test shows that the folder kept its contents and not just its name.
    // The listing at the end also shows that the failed commit left no part file beside it.
    write_file(folder / L"kept.txt", "kept");
    const std::error_code error = download(downloads.path(), "new copy");
    check(static_cast<bool>(error), "a commit over a folder reported success");
    expect_file(folder / L"kept.txt", "kept");
    expect_only(downloads.path(), {saved_name.native()});
}

// A link at the name is replaced by the file; what it points to stays.
void replaces_a_link_at_the_name()
{
    TemporaryFolder downloads;
    TemporaryFolder elsewhere;
    const fs::path target = elsewhere.path() / L"target.streamDeckProfile";
    write_file(target, "target's own");
    const fs::path link = downloads.path() / saved_name;
    check(CreateSymbolicLinkW(link.c_str(), target.c_str(),
                              SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != FALSE,
          "could not make the link: error " + std::to_string(GetLastError()));
    check(fs::is_symlink(link), "the link was not made");
    const std::error_code error = download(downloads.path(), "new copy");
    check(!error, "commit: " + message(error));
    // is_symlink() does not follow the link. This check and the one on the target are both needed:
    // had the commit written through the link, reading `link` would give "new copy" as well.
    check(!fs::is_symlink(link), "the link is still there");
    expect_file(link, "new copy");
    expect_file(target, "target's own");
}

void refuses_a_short_write()
{
    TemporaryFolder downloads;
    write_file(downloads.path() / saved_name, "earlier copy");
    FileWriter writer;
    check(!writer.open(downloads.path(), saved_name), "open failed");
    check(!writer.write("new", 3), "write failed");
    // Three bytes were written and eight are claimed, so the commit must refuse. The writer is
    // still alive when the folder is listed below, so the failed commit itself has to have removed
    // the part file; the destructor has not run yet.
    const std::error_code error = writer.commit(8);
    check(error == FileWriterError::incomplete, "commit of 3 of 8 bytes: " + message(error));
    expect_file(downloads.path() / saved_name, "earlier copy");
    expect_only(downloads.path(), {saved_name.native()});
}

void abandoned_writer_leaves_nothing()
{
    TemporaryFolder downloads;
    {
        // The inner block ends the writer before the folder is listed. With no commit, its
        // destructor is the last chance to remove the part file.
        FileWriter writer;
        check(!writer.open(downloads.path(), saved_name), "open failed");
        check(!writer.write("partial", 7), "write failed");
    }
    expect_only(downloads.path(), {});
}

// Runs in a child process. It signals only after the bytes are written, so the parent never kills
// it before there is a file in progress. The sleep is a limit: a child that nobody kills ends by
// itself after 60 s with code 3, while 2 means that opening or writing failed.
int write_and_wait(const std::wstring& folder)
{
    FileWriter writer;
    if (writer.open(folder, saved_name) || writer.write("partial", 7))
        return 2;
    signal_ready();
    Sleep(60000);
    return 3;
}
// The name is how the parent picks this function, so it has to match the one given to ChildProcess
// below.
[[maybe_unused]] const int write_and_wait_child = add_child("write and wait", write_and_wait);

void killed_writer_leaves_nothing()
{
    TemporaryFolder downloads;
    ChildProcess writer("write and wait", downloads.path().native());
    check(writer.wait_ready(20000), "the writer did not start writing");
    // Without this check the test could pass for nothing: a writer that had not yet made its file
    // would leave an empty folder as well.
    check(entries(downloads.path()).size() == 1, "the writer's file is not in the folder");
    // A killed process runs no destructors, so the file has to disappear without any help from
    // FileWriter's own clean-up code.
    writer.kill();
    expect_only(downloads.path(), {});
}

// A writer's clean-up removes a crash's leftover but not another writer's
// file in progress, which then commits whole.
void clean_up_spares_a_writer_at_work()
{
    TemporaryFolder downloads;
    // Stands for the part file of a writer that crashed. Nothing holds it open, unlike the file
    // `first` is writing, which is still in use when the clean-up runs.
    const std::wstring leftover = L".Old.zip.vantorix-part-abc123";
    write_file(downloads.path() / leftover, "crash");
    FileWriter first;
    check(!first.open(downloads.path(), saved_name), "first open failed");
    check(!first.write("first", 5), "first write failed");
    // Opening the second writer is what sets off the clean-up. It saves under another name than
    // the leftover's, so the clean-up is not limited to part files of the same download.
    FileWriter second;
    check(!second.open(downloads.path(), L"Other.zip"), "second open failed");
    check(!fs::exists(downloads.path() / leftover), "the leftover was not removed");
    const std::error_code error = first.commit(5);
    check(!error, "first commit: " + message(error));
    expect_file(downloads.path() / saved_name, "first");
}

// Started from a shortcut or a shell elsewhere, with a stale copy of the same
// name there: the download still goes to the folder it was meant for.
void ignores_the_working_directory()
{
    TemporaryFolder downloads;
    TemporaryFolder working;
    // Same name, different contents: a writer that looked up the bare name in the working
    // directory would replace this copy, and the last check would show it.
    write_file(working.path() / saved_name, "stale copy");
    fs::current_path(working.path());
    const std::error_code error = download(downloads.path(), "new copy");
    check(!error, "commit: " + message(error));
    expect_file(downloads.path() / saved_name, "new copy");
    expect_file(working.path() / saved_name, "stale copy");
}

void refuses_a_relative_folder()
{
    // The folder exists, so the refusal can only be about the path being relative, not about a
    // missing folder.
    fs::create_directory(L"downloads");
    FileWriter writer;
    const std::error_code error = writer.open(L"downloads", saved_name);
    check(error == std::error_code(ERROR_BAD_PATHNAME, std::system_category()),
          "open in a relative folder: " + message(error));
    // The refused open() must not have made a file either; fs::remove() below can only remove the
    // folder while it is empty.
    expect_only(L"downloads", {});
    fs::remove(L"downloads");
}

// Two cases ask something of the system: replacing a copy that is held open needs renames with
// POSIX semantics, and the link case needs the right to make symbolic links.
[[maybe_unused]] const int file_writer_table = add_table(
    "file writer",
    {
        {"a new file", Needs::nothing, commits_a_new_file},
        {"an earlier copy replaced", Needs::nothing, [] { replaces_an_earlier_copy(false); }},
        {"a read-only earlier copy replaced", Needs::nothing,
         [] { replaces_an_earlier_copy(true); }},
        {"an earlier copy held open with delete sharing replaced", Needs::posix_rename,
         replaces_a_copy_held_open},
        {"a folder at the name stays", Needs::nothing, leaves_a_folder_at_the_name},
        {"a link at the name replaced, its target kept", Needs::symbolic_links,
         replaces_a_link_at_the_name},
        {"a short write refused", Needs::nothing, refuses_a_short_write},
        {"an abandoned writer leaves nothing", Needs::nothing, abandoned_writer_leaves_nothing},
        {"a killed writer leaves nothing", Needs::nothing, killed_writer_leaves_nothing},
        {"the clean-up of leftovers spares a writer at work", Needs::nothing,
         clean_up_spares_a_writer_at_work},
        {"the working directory elsewhere, a stale copy there", Needs::nothing,
         ignores_the_working_directory},
        {"a relative folder refused", Needs::nothing, refuses_a_relative_folder},
    });

} // namespace
