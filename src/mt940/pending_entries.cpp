#include "mt940/pending_entries.h"

#include <algorithm>
#include <cerrno>

namespace kavrel {

PendingEntries::~PendingEntries()
{
    if (spill_)
        std::fclose(spill_);
}

void PendingEntries::write_to(BufferedWriter& out)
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
            out.append(std::string_view(piece.data(), count));
            left -= count;
        }
        std::rewind(spill_);
    }
    out.append(memory_);
    memory_.clear();
    spilled_ = 0;
}

void PendingEntries::spill()
{
    if (!spill_)
        spill_ = std::tmpfile();
    if (!spill_ || std::fwrite(memory_.data(), 1, memory_.size(), spill_) != memory_.size()) {
        if (!error_number_)
            error_number_ = errno ? errno : EIO;
        return; // keep the entries in memory rather than lose them
    }
    spilled_ += memory_.size();
    memory_.clear();
}

} // namespace kavrel
