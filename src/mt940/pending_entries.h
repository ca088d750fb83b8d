#pragma once

#include "io/byte_stream.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace kavrel {

// The entries of the open statement. Its :60F: line can only be written once the statement is
// complete, so the entries wait here; past a few MiB they move to an anonymous temporary file,
// which keeps memory small however many records a statement has.
class PendingEntries {
public:
    PendingEntries() = default;
    ~PendingEntries();
    PendingEntries(const PendingEntries&) = delete;
    PendingEntries& operator=(const PendingEntries&) = delete;

    bool empty() const { return memory_.empty() && spilled_ == 0; }
    // The buffer to append finished lines to; call settle() after appending.
    std::string& buffer() { return memory_; }
    // Moves the entries to the temporary file once the buffer has grown large.
    void settle()
    {
        if (memory_.size() >= spill_threshold)
            spill();
    }
    // Writes the entries in the order taken and empties the list.
    void write_to(BufferedWriter& out);
    // errno of the first failure of the temporary file, 0 when none.
    int error_number() const { return error_number_; }

private:
    static constexpr std::size_t spill_threshold = 8 << 20;
    void spill();

    std::string memory_;
    std::FILE* spill_ = nullptr;
    std::size_t spilled_ = 0;
    int error_number_ = 0;
};

} // namespace kavrel
