#include "mt940/pending_entries.h"

#include "io/temporary_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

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

void PendingEntries::take_all(const std::function<void(std::string_view)>& take)
{
    if (spilled_ > 0 && !error_number_) {
        std::rewind(spill_);
        std::string piece(1 << 20, '\0');
        std::size_t left = spilled_;
        while (left > 0) {
            const std::size_t count
                = std::fread(piece.data(), 1, std::min(left, piece.size()), spill_);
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

    bool seek_to(std::FILE* file, std::uint64_t offset)
    {
#ifdef _WIN32
        return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
        return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
    }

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
    reverse_block();
    if (error_number_)
        return;
    if (!spill_)
        spill_ = temporary_file();
    if (!spill_ || std::fwrite(reversed_.data(), 1, reversed_.size(), spill_) != reversed_.size()) {
        error_number_ = errno ? errno : EIO;
        return;
    }
    spilled_blocks_.push_back(reversed_.size());
}

void ReversedOutput::write_to(ByteSink& out)
{
    reverse_block();
    out.write(reversed_);
    std::uint64_t end = 0;
    for (const std::uint64_t size : spilled_blocks_)
        end += size;
    if (!error_number_ && !spilled_blocks_.empty() && std::fflush(spill_) != 0)
        error_number_ = errno ? errno : EIO;
    for (std::size_t i = spilled_blocks_.size(); i-- > 0 && !error_number_;) {
        const auto size = static_cast<std::size_t>(spilled_blocks_[i]);
        end -= size;
        reversed_.resize(size);
        if (!seek_to(spill_, end) || std::fread(reversed_.data(), 1, size, spill_) != size) {
            error_number_ = EIO;
            break;
        }
        out.write(reversed_);
    }
    spilled_blocks_.clear();
    if (spill_)
        std::rewind(spill_);
}

} // namespace kavrel
