/*
 * Holds output back until it can be written, in memory first and in a temporary file once it grows
 * large. PendingEntries returns its bytes in the order they came, the file's part before the
 * buffer's. ReversedOutput returns whole pieces last first: it reverses the pieces within each
 * block, then walks the blocks backwards. Both keep the first error in error_number(), which has
 * to be checked after writing, since the write functions return nothing.
 */
#include "mt940/pending_entries.h"

#include "io/temporary_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#ifndef _WIN32
#include <climits>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace kavrel {

PendingEntries::~PendingEntries()
{
    if (spill_)
        std::fclose(spill_);
}

void PendingEntries::write_to(BufferedWriter& out)
{
    take_all([&out](std::string_view bytes) { out.append(bytes); });
}

// The view passed to take is valid only during the call, because the same piece is filled again
// for the next read. The last call passes the buffer, which may be empty.
void PendingEntries::take_all(const std::function<void(std::string_view)>& take)
{
    if (spilled_ > 0 && !error_number_) {
        std::rewind(spill_);
        std::string piece(1 << 20, '\0');
        std::size_t left = spilled_;
        while (left > 0) {
            const std::size_t count
                = std::fread(piece.data(), 1, std::min(left, piece.size()), spill_);
            // The file holds fewer bytes than were spilled, or cannot be read; going on would loop
            // forever.
            if (count == 0) {
                error_number_ = EIO;
                break;
            }
            take(std::string_view(piece.data(), count));
            left -= count;
        }
        std::rewind(spill_);
    }
    take(memory_);
    memory_.clear();
    spilled_ = 0;
}

// On failure the buffer keeps its entries and goes on growing, and take_all no longer reads the
// file.
void PendingEntries::spill()
{
    if (!spill_)
        spill_ = temporary_file();
    if (!spill_ || std::fwrite(memory_.data(), 1, memory_.size(), spill_) != memory_.size()) {
        if (!error_number_)
            error_number_ = errno ? errno : EIO;
        return; // keep the entries in memory rather than lose them
    }
    spilled_ += memory_.size();
    memory_.clear();
}

} // namespace kavrel

namespace kavrel {

namespace {

#ifdef _WIN32
    bool seek_to(std::FILE* file, std::uint64_t offset)
    {
        // A plain fseek takes a long, which has 32 bits on Windows and would limit the offset to 2
        // GiB.
        return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
    }
#else
    // Writes count pieces at offset, going on after short writes; false with errno on failure.
    bool write_all(int descriptor, iovec* pieces, std::size_t count, std::uint64_t& offset)
    {
        while (count > 0) {
            const ssize_t written
                = pwritev(descriptor, pieces, static_cast<int>(count), static_cast<off_t>(offset));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            // The caller's offset moves along, so its next batch continues where this one ended.
            offset += static_cast<std::uint64_t>(written);
            // Steps over what was written. With pieces of 5 and 3 bytes and 6 written, the first
            // is passed and the second is left with 2 bytes, starting at its second byte.
            for (auto left = static_cast<std::size_t>(written); left > 0;) {
                const std::size_t taken = std::min(left, pieces->iov_len);
                pieces->iov_base = static_cast<char*>(pieces->iov_base) + taken;
                pieces->iov_len -= taken;
                left -= taken;
                if (pieces->iov_len == 0) {
                    ++pieces;
                    --count;
                }
            }
            // Empty pieces at the end take no bytes, so the loop above does not reach them; left
            // in, they would be written again without end.
            while (count > 0 && pieces->iov_len == 0) {
                ++pieces;
                --count;
            }
        }
        return true;
    }

    // The end of the file before size bytes also counts as failure.
    bool read_all(int descriptor, char* to, std::size_t size, std::uint64_t offset)
    {
        while (size > 0) {
            const ssize_t count = pread(descriptor, to, size, static_cast<off_t>(offset));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return false;
            to += count;
            size -= static_cast<std::size_t>(count);
            offset += static_cast<std::uint64_t>(count);
        }
        return true;
    }
#endif

} // namespace

ReversedOutput::~ReversedOutput()
{
    if (spill_)
        std::fclose(spill_);
}

void ReversedOutput::add(std::string_view piece)
{
    block_ += piece;
    end_piece();
}

// Copies the pieces from last to first: block "aabccc" with ends 2, 3, 6 becomes "cccbaa". Each
// piece must have been closed by end_piece(), since bytes behind the last end are not copied.
void ReversedOutput::reverse_block()
{
    reversed_.resize(block_.size());
    char* to = reversed_.data();
    for (std::size_t i = ends_.size(); i-- > 0;) {
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        std::memcpy(to, block_.data() + start, ends_[i] - start);
        to += ends_[i] - start;
    }
    block_.clear();
    ends_.clear();
}

void ReversedOutput::spill()
{
    if (!error_number_ && !spill_)
        spill_ = temporary_file();
    if (!spill_ && !error_number_)
        error_number_ = errno ? errno : EIO;
    // After an error the block is dropped, so memory stays bounded; the output is then incomplete
    // and error_number() says so.
    if (error_number_) {
        block_.clear();
        ends_.clear();
        return;
    }
#ifdef _WIN32
    reverse_block();
    if (std::fwrite(reversed_.data(), 1, reversed_.size(), spill_) != reversed_.size()) {
        error_number_ = errno ? errno : EIO;
        return;
    }
    spilled_blocks_.push_back(reversed_.size());
#else
    // The pieces go to the file last first straight from the block, without a reversed copy.
    const std::size_t size = block_.size();
    // One call takes at most IOV_MAX pieces, so larger blocks go in batches: with a limit of 1024,
    // 2500 pieces take batches of 1024, 1024 and 452.
    std::vector<iovec> pieces(std::min<std::size_t>(ends_.size(), IOV_MAX));
    std::uint64_t at = spilled_size_;
    for (std::size_t last = ends_.size(); last > 0;) {
        std::size_t count = 0;
        for (; count < pieces.size() && last > 0; ++count, --last) {
            // last counts from 1, so the piece runs from ends_[last - 2] to ends_[last - 1], and
            // the first one starts at 0.
            const std::size_t start = last == 1 ? 0 : ends_[last - 2];
            pieces[count] = { block_.data() + start, ends_[last - 1] - start };
        }
        if (!write_all(fileno(spill_), pieces.data(), count, at)) {
            error_number_ = errno ? errno : EIO;
            break;
        }
    }
    block_.clear();
    ends_.clear();
    if (error_number_)
        return;
    spilled_size_ += size;
    spilled_blocks_.push_back(size);
#endif
}

void ReversedOutput::write_to(ByteSink& out)
{
    // The block still in memory holds the newest pieces, so it goes out before the spilled blocks.
    reverse_block();
    out.write(reversed_);
    std::uint64_t end = 0;
    for (const std::uint64_t size : spilled_blocks_)
        end += size;
#ifdef _WIN32
    // Pushes bytes still in the stream's buffer to the file before it is read back.
    if (!error_number_ && !spilled_blocks_.empty() && std::fflush(spill_) != 0)
        error_number_ = errno ? errno : EIO;
#endif
    for (std::size_t i = spilled_blocks_.size(); i-- > 0 && !error_number_;) {
        const auto size = static_cast<std::size_t>(spilled_blocks_[i]);
        // Steps back to the start of the block: sizes 3 and 4 give end 7, then 4 bytes from offset
        // 3, then 3 bytes from offset 0.
        end -= size;
#ifndef _WIN32
        // A sink that can take the range from the file itself saves the copy; otherwise the block
        // is read into reversed_ and written from there.
        if (out.append_from_file(fileno(spill_), end, size))
            continue;
        reversed_.resize(size);
        if (!read_all(fileno(spill_), reversed_.data(), size, end)) {
            error_number_ = EIO;
            break;
        }
#else
        reversed_.resize(size);
        if (!seek_to(spill_, end) || std::fread(reversed_.data(), 1, size, spill_) != size) {
            error_number_ = EIO;
            break;
        }
#endif
        out.write(reversed_);
    }
    // Lets the next round fill the file from its beginning again; an error, however, stays.
    spilled_blocks_.clear();
    spilled_size_ = 0;
    if (spill_)
        std::rewind(spill_);
}

} // namespace kavrel
