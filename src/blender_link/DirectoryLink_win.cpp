#include "blender_link/DirectoryLink.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// Needs what windows.h declares.
#include <winioctl.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

namespace {

std::error_code error_from(DWORD code)
{
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return std::make_error_code(std::errc::file_exists);
    return {static_cast<int>(code), std::system_category()};
}

std::error_code last_error()
{
    return error_from(GetLastError());
}

// The head of the mount-point form of REPARSE_DATA_BUFFER, which the SDK
// headers keep to the driver kit; the two names follow it.
struct MountPointReparseHeader {
    DWORD reparse_tag;
    WORD reparse_data_length;
    WORD reserved;
    WORD substitute_name_offset;
    WORD substitute_name_length;
    WORD print_name_offset;
    WORD print_name_length;
};

// Fields of the header that count towards reparse_data_length.
constexpr std::size_t name_fields_size = 4 * sizeof(WORD);

// A junction is what an ordinary user can make without Developer Mode: a folder
// that carries a mount-point reparse point to an absolute target.
std::error_code create_junction(const fs::path& link, const fs::path& target)
{
    std::error_code error;
    const std::wstring print_name = fs::absolute(target, error).wstring();
    if (error)
        return error;
    const std::wstring substitute_name = L"\\??\\" + print_name;

    const std::size_t substitute_bytes = (substitute_name.size() + 1) * sizeof(wchar_t);
    const std::size_t print_bytes = (print_name.size() + 1) * sizeof(wchar_t);
    const std::size_t total = sizeof(MountPointReparseHeader) + substitute_bytes + print_bytes;
    if (total > MAXIMUM_REPARSE_DATA_BUFFER_SIZE)
        return error_from(ERROR_FILENAME_EXCED_RANGE);

    std::vector<std::byte> buffer(total);
    MountPointReparseHeader header{};
    header.reparse_tag = IO_REPARSE_TAG_MOUNT_POINT;
    header.reparse_data_length =
        static_cast<WORD>(name_fields_size + substitute_bytes + print_bytes);
    header.substitute_name_offset = 0;
    header.substitute_name_length = static_cast<WORD>(substitute_bytes - sizeof(wchar_t));
    header.print_name_offset = static_cast<WORD>(substitute_bytes);
    header.print_name_length = static_cast<WORD>(print_bytes - sizeof(wchar_t));
    std::memcpy(buffer.data(), &header, sizeof header);
    std::memcpy(buffer.data() + sizeof header, substitute_name.c_str(), substitute_bytes);
    std::memcpy(buffer.data() + sizeof header + substitute_bytes, print_name.c_str(), print_bytes);

    if (!CreateDirectoryW(link.c_str(), nullptr))
        return last_error();
    HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = last_error();
        RemoveDirectoryW(link.c_str());
        return error;
    }
    DWORD returned = 0;
    const BOOL set =
        DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    if (!set)
        error = last_error();
    CloseHandle(handle);
    if (error)
        RemoveDirectoryW(link.c_str());
    return error;
}

bool force_junction = false;

} // namespace

namespace directory_link {

std::error_code create(const fs::path& link, const fs::path& given_target)
{
    // A symbolic link keeps its target as written: written with backslashes, it
    // reads like any other Windows path to the programs that follow it.
    const fs::path target = fs::path(given_target).make_preferred();
    if (force_junction)
        return create_junction(link, target);
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY |
                                SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return {};
    DWORD code = GetLastError();
    // Windows before 10 1703 rejects the unprivileged flag as a whole.
    if (code == ERROR_INVALID_PARAMETER) {
        if (CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY))
            return {};
        code = GetLastError();
    }
    if (code == ERROR_PRIVILEGE_NOT_HELD)
        return create_junction(link, target);
    return error_from(code);
}

bool is_link(const fs::path& path)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    // For a reparse point, dwReserved0 holds its tag.
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
            data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

std::error_code remove(const fs::path& path)
{
    // Checked and deleted through one handle on the link itself, so that
    // nothing put in its place after the check (an empty real folder, say) can
    // be deleted instead.
    HANDLE link =
        CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (link == INVALID_HANDLE_VALUE)
        return last_error();

    std::error_code error;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(link, FileAttributeTagInfo, &tag, sizeof tag)) {
        error = last_error();
    } else if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
               (tag.ReparseTag != IO_REPARSE_TAG_SYMLINK &&
                tag.ReparseTag != IO_REPARSE_TAG_MOUNT_POINT)) {
        error = error_from(ERROR_NOT_A_REPARSE_POINT);
    } else {
        // The link goes when its last handle closes, just below.
        FILE_DISPOSITION_INFO disposition{TRUE};
        if (!SetFileInformationByHandle(link, FileDispositionInfo, &disposition,
                                        sizeof disposition))
            error = last_error();
    }
    CloseHandle(link);
    return error;
}

void set_force_junction_for_tests(bool force)
{
    force_junction = force;
}

} // namespace directory_link
