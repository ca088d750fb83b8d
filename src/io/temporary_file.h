#pragma once

#include <cstdio>

namespace kavrel {

// A file of its own for writing and reading back in binary mode, removed once closed; nullptr with
// errno set when none can be made.
std::FILE* temporary_file();

} // namespace kavrel
