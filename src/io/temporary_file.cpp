#include "io/temporary_file.h"

#ifdef _WIN32
#include "io/windows_files.h"
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>
#include <windows.h>
#endif

namespace kavrel {

#ifdef _WIN32

// The C runtime's tmpfile makes its file in the root of the drive, where only administrators
// may write: this one lies in the user's folder for temporary files.
std::FILE* temporary_file()
{
    std::wstring folder(MAX_PATH + 1, L'\0');
    const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0 || length > folder.size()) {
        errno = ENOENT;
        return nullptr;
    }
    folder.resize(length);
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

std::FILE* temporary_file() { return std::tmpfile(); }

#endif

} // namespace kavrel
