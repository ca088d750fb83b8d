#pragma once

#include <cstddef>
#include <string_view>

namespace kavrel {

// The line that starts at position in text, without its line end: CR LF, a lone CR or a lone LF
// ends a line, and the last line needs no line end. position moves to the start of the next
// line; at the end of the text the line is empty.
std::string_view read_line(std::string_view text, std::size_t& position);

} // namespace kavrel
