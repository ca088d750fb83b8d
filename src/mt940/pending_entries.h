#pragma once

#include "io/byte_stream.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kavrel {

// The entries of the open statement. Its :60F: line can only be written once the statement is
// complete, so the entries wait here; past a few MiB they move to an anonymous temporary file,
// which keeps memory small however many records a statement has.
#ifdef KAVREL_FUZZING
inline constexpr bool reserve_at_once = false;
#else
inline constexpr bool reserve_at_once = true;
#endif

class PendingEntries {
public:
    // The room a statement may take is reserved at once: growing by doubling would touch
    // fresh memory several times over, which costs more than the copies. Not where inputs are
    // tiny and every allocation is watched (fuzzing): there the room costs more than the rows.
    PendingEntries()
    {
        if (reserve_at_once)
            memory_.reserve(spill_threshold + reserve_slack);
    }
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
    // Hands the entries to take in the order taken, in pieces that may end inside a line, and
    // empties the list.
    void take_all(const std::function<void(std::string_view)>& take);
    // errno of the first failure of the temporary file, 0 when none.
    int error_number() const { return error_number_; }

private:
    static constexpr std::size_t spill_threshold = 8 << 20;
    static constexpr std::size_t reserve_slack = 64 << 10; // for the entry that passes the mark
    void spill();

    std::string memory_;
    std::FILE* spill_ = nullptr;
    std::size_t spilled_ = 0;
    int error_number_ = 0;
};

// Pieces of output handed out last first: the other date order of a statement file without
// writing it twice. Pieces gather in a block; a full block goes to an anonymous temporary file
// with its pieces reversed, and the blocks come back last first, so memory stays at about two
// blocks and the largest piece.
class ReversedOutput {
public:
    ReversedOutput()
    {
        if (reserve_at_once)
            block_.reserve(block_limit + (64 << 10));
    }
    ~ReversedOutput();
    ReversedOutput(const ReversedOutput&) = delete;
    ReversedOutput& operator=(const ReversedOutput&) = delete;

    void add(std::string_view piece);
    // The block to append one piece to; call end_piece() after appending.
    std::string& piece_buffer() { return block_; }
    void end_piece()
    {
        ends_.push_back(block_.size());
        if (block_.size() >= block_limit)
            spill();
    }
    // Writes every piece, the last added first, and empties the list.
    void write_to(ByteSink& out);
    // errno of the first failure of the temporary file, 0 when none.
    int error_number() const { return error_number_; }

private:
    static constexpr std::size_t block_limit = 2 << 20;
    void reverse_block();
    void spill();

    std::string block_;
    std::vector<std::size_t> ends_; // where each piece of the block ends
    std::string reversed_;
    std::FILE* spill_ = nullptr;
    std::vector<std::uint64_t> spilled_blocks_; // sizes, in the order written
    std::uint64_t spilled_size_ = 0; // their sum
    int error_number_ = 0;
};

} // namespace kavrel
