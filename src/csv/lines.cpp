/*
 * Cuts a byte source into lines at CR or CR LF, with read_line and at_end both refilling the
 * shared buffer through fill once position_ reaches its end.
 */
#include "csv/lines.h"

#include <cstring>

namespace kavrel {

namespace {
    constexpr std::size_t chunk = 1 << 20;
}

bool LineReader::fill()
{
    if (exhausted_)
        return false;
    // The callers get here only with everything consumed, so this empties the buffer and
    // invalidates pointers into it.
    buffer_.erase(0, position_);
    position_ = 0;
    const std::size_t old_size = buffer_.size();
    buffer_.resize(old_size + chunk);
    const std::size_t count = source_.read(buffer_.data() + old_size, chunk);
    buffer_.resize(old_size + count);
    if (count == 0)
        exhausted_ = true;
    return count > 0;
}

bool LineReader::at_end() { return position_ == buffer_.size() && !fill(); }

// An empty line and exhausted input both give an empty string; at_end beforehand tells them apart.
std::string LineReader::read_line()
{
    std::string line;
    for (;;) {
        if (position_ == buffer_.size() && !fill())
            return line;
        const char* start = buffer_.data() + position_;
        const std::size_t available = buffer_.size() - position_;
        const void* cr = std::memchr(start, '\r', available);
        if (!cr) {
            // No CR yet: the line goes on in the next chunk.
            line.append(start, available);
            position_ = buffer_.size();
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
        line.append(start, length);
        position_ += length + 1;
        // An LF right after the CR belongs to the line end.
        if (position_ == buffer_.size())
            fill();
        // Still false if the CR was the input's last byte.
        if (position_ < buffer_.size() && buffer_[position_] == '\n')
            ++position_;
        return line;
    }
}

} // namespace kavrel
