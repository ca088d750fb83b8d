#pragma once

// Windows only: the program keeps paths in UTF-8, the system takes them in UTF-16.

#include <string>
#include <string_view>

namespace kavrel {

// UTF-16 of UTF-8 text; a byte that is no part of a UTF-8 character becomes U+FFFD.
std::wstring utf16_from_utf8(std::string_view text);

// UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string utf8_from_utf16(std::wstring_view text);

// The full form of a UTF-8 path (from the working folder), for the system's wide functions:
// some refuse relative paths under wine. A path too long for them (260 characters) is given
// behind \\?\, which lifts the limit.
std::wstring wide_path(const std::string& path);

// The errno value nearest to a Windows error code (GetLastError), so that IoError's reason
// reads as on Linux.
int errno_from_windows_error(unsigned long error);

// A number for a new file's name, different in each call and each process; attempt makes it
// differ again when a name proves taken.
unsigned long fresh_number(unsigned attempt);

// Opens a file for reading, in binary mode: the descriptor, or -1 with errno set. A folder gives
// EISDIR as on Linux, where Windows says only that access is denied.
int open_for_reading(const std::string& path);

} // namespace kavrel
