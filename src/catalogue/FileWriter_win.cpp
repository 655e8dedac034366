#include "catalogue/FileWriter.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::error_code last_error()
{
    return {static_cast<int>(GetLastError()), std::system_category()};
}

// Marks the file to be deleted when its handle closes, or takes that mark away.
bool set_delete_on_close(HANDLE file, bool deleted)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

// Removes the temporary files that downloads into this folder left (a crash
// between the mark's removal and the rename), whatever name they were for:
// plain files whose names are exactly a writer's, never a link or a folder. A
// file another program still writes is open without delete sharing, and its
// deletion fails.
void remove_leftovers(const std::filesystem::path& folder)
{
    const std::wstring pattern = (folder / L".*.vantorix-part-*").native();
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!FileWriter::is_temporary_name(found.cFileName) ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        const std::wstring leftover = (folder / found.cFileName).native();
        if (DeleteFileW(leftover.c_str()) == FALSE &&
            (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
            SetFileAttributesW(leftover.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(leftover.c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The marks a file in progress bears: hidden, and kept out of the search index.
constexpr DWORD writer_marks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// FileRenameInfoEx, Windows 10 1709 and later. mingw-w64 declares it only
// behind a version test that no _WIN32_WINNT passes; MSVC's headers have it.
constexpr auto file_rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

bool is_held_by_another(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Renames the open `file` to `name` in `folder`, replacing whatever stands
// there, a link included, and never following a link there.
//
// With POSIX semantics (FileRenameInfoEx) the rename replaces a file that
// others hold open with delete sharing: the Stream Deck app still importing
// the last copy, Explorer's preview, the indexer, a sync client. File systems
// without it (FAT, exFAT) answer "invalid parameter" and get the classic
// rename. A read-only earlier copy loses its mark first, since a download
// replaces it as on macOS. A copy held open without delete sharing is waited
// for, about a second, before the rename fails.
std::error_code rename_over(HANDLE file, const std::wstring& folder, const std::wstring& name)
{
    // The whole path: a bare name would be taken relative to the process's
    // working directory, not to the file's folder.
    const std::wstring target = (std::filesystem::path(folder) / name).native();
    const std::size_t target_bytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + target_bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target_bytes);
    // The buffer's zeros end the path.
    std::memcpy(rename->FileName, target.c_str(), target_bytes);

    bool posix_semantics = true;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0)
            Sleep(100);
        if (posix_semantics) {
            rename->Flags = FILE_RENAME_FLAG_POSIX_SEMANTICS | FILE_RENAME_FLAG_REPLACE_IF_EXISTS;
            if (SetFileInformationByHandle(file, file_rename_info_ex, rename,
                                           static_cast<DWORD>(buffer.size())))
                return {};
            error = GetLastError();
            if (error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
                error == ERROR_INVALID_FUNCTION) {
                posix_semantics = false;
                --attempt;
                continue;
            }
        } else {
            rename->Flags = 0;
            rename->ReplaceIfExists = TRUE;
            if (SetFileInformationByHandle(file, FileRenameInfo, rename,
                                           static_cast<DWORD>(buffer.size())))
                return {};
            error = GetLastError();
        }
        if (!is_held_by_another(error))
            break;
        // A read-only copy refuses to be replaced; a link's own mark is the link's.
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(target.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    return {static_cast<int>(error), std::system_category()};
}

} // namespace

struct FileWriter::State {
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring folder;
    std::wstring name;
    std::uint64_t written = 0;
};

FileWriter::FileWriter() = default;

FileWriter::~FileWriter()
{
    discard();
}

// Windows has one kind of temporary file: named, and deleted with its handle
// until the rename, so that no crash leaves it behind.
std::error_code FileWriter::open(const std::filesystem::path& folder,
                                 const std::filesystem::path& name, Temporary)
{
    discard();
    // The rename names the whole path; a relative folder would follow the
    // working directory, which may change between here and the commit.
    if (!folder.is_absolute())
        return {ERROR_BAD_PATHNAME, std::system_category()};
    remove_leftovers(folder);
    auto opened = std::make_unique<State>();
    opened->folder = folder.native();
    opened->name = name.native();
    std::wstring temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = (folder / temporary_name_for(name)).native();
        // DELETE access: the rename and the delete mark go through this handle;
        // reading its attributes, to take the writer's marks off after the rename.
        opened->file = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ, nullptr, CREATE_NEW, writer_marks, nullptr);
        if (opened->file != INVALID_HANDLE_VALUE)
            break;
        if (GetLastError() != ERROR_FILE_EXISTS)
            return last_error();
    }
    if (opened->file == INVALID_HANDLE_VALUE)
        return last_error();
    if (!set_delete_on_close(opened->file, true)) {
        const std::error_code error = last_error();
        CloseHandle(opened->file);
        DeleteFileW(temporary.c_str());
        return error;
    }
    state = std::move(opened);
    return {};
}

std::error_code FileWriter::write(const char* data, std::size_t size)
{
    if (!state || state->file == INVALID_HANDLE_VALUE)
        return FileWriterError::not_open;
    while (size > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD done = 0;
        if (!WriteFile(state->file, data, piece, &done, nullptr))
            return last_error();
        if (done == 0)
            return {ERROR_DISK_FULL, std::system_category()};
        data += done;
        size -= done;
        state->written += done;
    }
    return {};
}

std::error_code FileWriter::commit(std::uint64_t expected_size)
{
    if (!state || state->file == INVALID_HANDLE_VALUE)
        return FileWriterError::not_open;
    const auto failed = [this](std::error_code error) {
        discard();
        return error;
    };
    if (state->written != expected_size)
        return failed(FileWriterError::incomplete);
    if (!FlushFileBuffers(state->file))
        return failed(last_error());

    if (!set_delete_on_close(state->file, false))
        return failed(last_error());
    if (const std::error_code error = rename_over(state->file, state->folder, state->name)) {
        set_delete_on_close(state->file, true);
        return failed(error);
    }
    // A plain file from here on, as any download: only the marks this writer
    // set go; what the folder gave the file (OneDrive's pin state, the
    // archive mark, compression) stays.
    std::error_code marks_error;
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(state->file, FileBasicInfo, &basic, sizeof basic)) {
        basic.FileAttributes &= ~writer_marks;
        if (basic.FileAttributes == 0)
            basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        // Zero times leave the file's times as they are.
        basic.CreationTime.QuadPart = 0;
        basic.LastAccessTime.QuadPart = 0;
        basic.LastWriteTime.QuadPart = 0;
        basic.ChangeTime.QuadPart = 0;
        if (!SetFileInformationByHandle(state->file, FileBasicInfo, &basic, sizeof basic))
            marks_error = last_error();
    } else {
        marks_error = last_error();
    }
    const HANDLE file = state->file;
    state.reset();
    if (!CloseHandle(file))
        return last_error();
    return marks_error;
}

void FileWriter::discard()
{
    if (!state)
        return;
    // Still marked: closing deletes it.
    if (state->file != INVALID_HANDLE_VALUE)
        CloseHandle(state->file);
    state.reset();
}

std::size_t FileWriter::room_for_name(const std::filesystem::path& folder)
{
    // 255 UTF-16 units a name, and the whole path within MAX_PATH - 1 = 259,
    // for the temporary name as for the final one.
    std::size_t folder_length = folder.native().size();
    if (folder_length > 0 && folder.native().back() != L'\\' && folder.native().back() != L'/')
        ++folder_length;
    const std::size_t longest_path = MAX_PATH - 1;
    if (folder_length + temporary_name_overhead >= longest_path)
        return 0;
    return std::min<std::size_t>(255, longest_path - folder_length) - temporary_name_overhead;
}
