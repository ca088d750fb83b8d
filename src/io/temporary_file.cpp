#include "io/temporary_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include "io/windows_files.h"
#include <io.h>
#include <windows.h>
#else
#include <cstdlib>
#include <unistd.h>
#endif

namespace kavrel {

#ifdef _WIN32

namespace {

    // The user's folder for temporary files, with its final backslash; empty when none is known.
    std::wstring wide_temporary_folder()
    {
        std::wstring folder(MAX_PATH + 1, L'\0');
        const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
        if (length == 0 || length > folder.size())
            return {};
        folder.resize(length);
        return folder;
    }

} // namespace

std::string temporary_folder() { return utf8_from_utf16(wide_temporary_folder()); }

// The C runtime's tmpfile makes its file in the root of the drive, where only administrators
// may write: this one lies in the user's folder for temporary files.
std::FILE* temporary_file()
{
    const std::wstring folder = wide_temporary_folder();
    if (folder.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name
            = folder + L"kavrel-" + std::to_wstring(fresh_number(attempt)) + L".tmp";
        // _O_TEMPORARY: the system removes the file when it is closed, also after a crash.
        const int descriptor = _wopen(name.c_str(),
            _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_SHORT_LIVED | _O_NOINHERIT,
            _S_IREAD | _S_IWRITE);
        if (descriptor >= 0) {
            std::FILE* const file = _fdopen(descriptor, "w+b");
            if (!file)
                _close(descriptor);
            return file;
        }
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

#else

std::string temporary_folder()
{
    // The C library's tmpfile ignores TMPDIR, which users set to move such files off a small
    // or slow file system.
    struct stat status { };
    if (const char* folder = std::getenv("TMPDIR");
        folder && *folder && stat(folder, &status) == 0 && S_ISDIR(status.st_mode))
        return folder;
    return P_tmpdir;
}

std::FILE* temporary_file()
{
    const std::string folder = temporary_folder();
    // Without a name, the file is gone with its last descriptor, also after a crash.
    int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // File systems that cannot make a file without a name: one that is unlinked at once.
        std::string name = folder + "/kavrel-XXXXXX";
        descriptor = mkostemp(name.data(), O_CLOEXEC);
        if (descriptor >= 0)
            ::unlink(name.c_str());
    }
    if (descriptor < 0)
        return nullptr;
    std::FILE* const file = fdopen(descriptor, "w+b");
    if (!file) {
        const int error_number = errno;
        ::close(descriptor);
        errno = error_number;
    }
    return file;
}

#endif

} // namespace kavrel
