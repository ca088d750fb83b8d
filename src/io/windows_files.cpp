/*
 * Bridges code that keeps UTF-8 paths and errno values to Windows' UTF-16 calls and error codes. A
 * path is widened, made absolute and, when long, prefixed before it reaches the system.
 * open_for_reading takes that route and, when the open fails, looks up file attributes to make
 * errno more exact. The only state kept between calls is the atomic counter in fresh_number.
 */
#include "io/windows_files.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace kavrel {

std::wstring utf16_from_utf8(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // One unit per byte is room enough, so no measuring call is needed: a character of up to three
    // bytes becomes one unit, one of four bytes two. The two bytes of "é" give one unit, and the
    // resize cuts the spare one.
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size);
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

std::string utf8_from_utf16(std::wstring_view text)
{
    // The conversion call treats a size of zero as an error.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length
        = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring wide_path(const std::string& path)
{
    const std::wstring wide = utf16_from_utf8(path);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr); // with its NUL
    if (size == 0)
        return wide;
    std::wstring full(size, L'\0');
    // When it succeeds, the second call returns the length without the NUL, which the resize
    // therefore drops.
    full.resize(GetFullPathNameW(wide.c_str(), size, full.data(), nullptr));
    // Device paths (\\.\) and those already behind \\?\ are left as they are.
    if (full.size() < MAX_PATH || full.starts_with(LR"(\\?\)") || full.starts_with(LR"(\\.\)"))
        return full;
    // Must follow the device path test, since those paths also begin with two backslashes.
    // \\server\share becomes \\?\UNC\server\share.
    if (full.starts_with(LR"(\\)"))
        return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

int errno_from_windows_error(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_HANDLE:
        return EINVAL;
    default:
        return EIO;
    }
}

unsigned long fresh_number(unsigned attempt)
{
    // Calls within one clock tick, from any threads, still get different counter values; the
    // unsigned arithmetic may wrap.
    static std::atomic<unsigned long> made { 0 };
    return (GetCurrentProcessId() * 2654435761UL + GetTickCount()) ^ (made.fetch_add(1) * 40503UL)
        ^ attempt;
}

int open_for_reading(const std::string& path)
{
    // _O_BINARY: in text mode the C runtime would drop the CR of each CR LF and stop at Ctrl-Z.
    const std::wstring wide = wide_path(path);
    const int descriptor = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (descriptor < 0 && errno == EACCES) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            errno = EISDIR;
    }
    if (descriptor < 0 && errno == ENOENT) {
        // Windows says "path not found" where a file stands for a folder of the path; Linux says
        // ENOTDIR, which tells a wrong path from a file not made yet.
        std::wstring folder = wide;
        // Walks up to the nearest parent that exists. For C:\a\b.txt\c.csv, where b.txt is a file,
        // the first step finds it and gives ENOTDIR; if C:\a\b is merely missing, the walk stops
        // at the folder C:\a and ENOENT stands.
        for (std::size_t end = folder.find_last_of(L"\\/"); end != std::wstring::npos && end > 0;
             end = folder.find_last_of(L"\\/")) {
            folder.resize(end);
            const DWORD attributes = GetFileAttributesW(folder.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES)
                continue;
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
                errno = ENOTDIR;
            break;
        }
    }
    return descriptor;
}

} // namespace kavrel
