#pragma once

#include "io/byte_stream.h"
#include "io/result.h"

#include <string>

namespace kavrel {

// Writes the MT940 file at path to output with its statements, and the entries inside each
// statement, oldest first; header and closing lines keep their places. Reads the file through
// one 4 MiB window and walks each statement backwards by offsets, and long lines go out in
// pieces, so memory stays at that window and a write buffer (about 6 MiB) whatever the size of
// the file, of its statements or of its lines.
Status Ascending(const std::string& path, ByteSink& output);
// The same for an open file, read from its start whatever its offset.
Status Ascending(int descriptor, ByteSink& output);

// Rewrites the MT940 file at path in ascending order, replacing it atomically.
// A missing file is left alone.
Status Ascending(const std::string& path);

} // namespace kavrel
