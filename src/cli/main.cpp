#include "cli/cli.h"

#include "io/atomic_file.h"

#include <csignal>
#include <iostream>
#ifdef _WIN32
#include "io/windows_files.h"
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>
#endif

namespace {

#ifdef _WIN32
// The arguments in UTF-8: argv holds them in the ANSI code page, which cannot spell every file
// name.
std::vector<std::string> arguments()
{
    int count = 0;
    wchar_t** const wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i)
        args.push_back(kavrel::utf8_from_utf16(wide[i]));
    LocalFree(wide);
    return args;
}

// The messages are UTF-8: the console shows them so while the converter runs, and gets its own
// code page back afterwards.
class ConsoleInUtf8 final {
public:
    ConsoleInUtf8()
        : previous_(GetConsoleOutputCP())
    {
        if (previous_ != 0)
            SetConsoleOutputCP(CP_UTF8);
    }
    ~ConsoleInUtf8()
    {
        if (previous_ != 0)
            SetConsoleOutputCP(previous_);
    }
    ConsoleInUtf8(const ConsoleInUtf8&) = delete;
    ConsoleInUtf8& operator=(const ConsoleInUtf8&) = delete;

private:
    const UINT previous_; // 0 without a console
};
#endif

} // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
    std::ios::sync_with_stdio(false);
    // Ctrl-C, kill or a closed terminal leave no temporary file beside the output.
    kavrel::remove_temporary_files_on_signals();
#ifndef _WIN32
    // Past a file-size limit (ulimit -f) the write fails with EFBIG instead: the limit is then
    // reported and the temporary file removed, where the signal would end the program at once.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef _WIN32
    // "-o -" writes the statements byte for byte as on Linux, with no CR put before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    const ConsoleInUtf8 console;
    return kavrel::run_cli(arguments(), std::cout, std::cerr);
#else
    return kavrel::run_cli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
#endif
}
