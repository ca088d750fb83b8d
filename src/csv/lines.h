#pragma once

#include "io/byte_stream.h"

#include <string>
#include <string_view>

namespace kavrel {

// Reads lines the way the configuration file and the MT940 file are read back: CR LF or a
// lone CR ends a line, a lone LF is an ordinary byte, and the last line needs no line end.
class LineReader {
public:
    explicit LineReader(ByteSource& source)
        : source_(source)
    {
    }
    // The next line without its line end; empty once the input is exhausted.
    std::string read_line();
    // True when every byte has been consumed.
    bool at_end();
    bool failed() const { return source_.failed(); }

private:
    bool fill();
    ByteSource& source_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool exhausted_ = false;
};

} // namespace kavrel
