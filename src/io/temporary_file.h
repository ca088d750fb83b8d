#pragma once

#include <cstdio>
#include <string>

namespace kavrel {

// The folder temporary_file makes its files in: TMPDIR where that names a folder, else the
// system's folder for temporary files.
std::string temporary_folder();

// A file of its own in temporary_folder() for writing and reading back in binary mode, removed
// once closed; nullptr with errno set when none can be made.
std::FILE* temporary_file();

} // namespace kavrel
