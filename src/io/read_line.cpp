#include "io/read_line.h"

#include <algorithm>

namespace kavrel {

std::string_view read_line(std::string_view text, std::size_t& position)
{
    position = std::min(position, text.size());
    const std::size_t end = std::min(text.find_first_of("\r\n", position), text.size());
    const std::string_view line = text.substr(position, end - position);
    position = end;
    if (position == text.size())
        return line;
    const bool carriage_return = text[position] == '\r';
    ++position;
    if (carriage_return && position < text.size() && text[position] == '\n')
        ++position; // an LF right after a CR belongs to the same line end
    return line;
}

} // namespace kavrel
