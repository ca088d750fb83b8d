#pragma once

#include "io/byte_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The fuzz input as a byte source, without a copy per pass. A file hands its bytes out in large
// reads, so on inputs of a few KiB the readers would never refill: with a largest piece, each read
// gives from 1 to that many bytes, in a fixed pseudo-random sequence, as the ByteSource contract
// allows. Pieces of a few hundred bytes keep the reparsing after each refill cheap. With a failure
// offset, reading stops there with a read error. Reads at offsets give pieces the same way.
class FuzzSource final : public kavrel::ByteSource {
public:
    static constexpr std::size_t no_failure = static_cast<std::size_t>(-1);

    explicit FuzzSource(
        std::string_view text, std::size_t largest_piece = 0, std::size_t failure = no_failure)
        : text_(text)
        , largest_piece_(largest_piece)
        , failure_(failure)
    {
    }

    std::size_t read(char* destination, std::size_t size) override
    {
        if (position_ >= failure_) {
            failed_ = true;
            return 0;
        }
        std::size_t count = std::min({ size, text_.size() - position_, failure_ - position_ });
        if (largest_piece_ > 0) {
            state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
            count = std::min(count, static_cast<std::size_t>(state_ >> 33) % largest_piece_ + 1);
        }
        // An empty input has no data pointer to copy from.
        if (count > 0)
            std::memcpy(destination, text_.data() + position_, count);
        position_ += count;
        return count;
    }

    bool failed() const override { return failed_; }
    int error_number() const override { return failed_ ? EIO : 0; }

    // Parts read side by side see the same pieces and the same failure.
    bool reads_at_offsets() const override { return true; }
    std::uint64_t size() const override { return text_.size(); }
    std::size_t read_at(
        char* destination, std::size_t size, std::uint64_t offset, int& error_number) const override
    {
        if (offset >= failure_) {
            error_number = EIO;
            return 0;
        }
        if (offset >= text_.size())
            return 0;
        const auto at = static_cast<std::size_t>(offset);
        std::size_t count = std::min({ size, text_.size() - at, failure_ - at });
        if (largest_piece_ > 0) {
            const std::uint64_t state
                = (offset + 1) * 6364136223846793005ULL + 1442695040888963407ULL;
            count = std::min(count, static_cast<std::size_t>(state >> 33) % largest_piece_ + 1);
        }
        if (count > 0)
            std::memcpy(destination, text_.data() + at, count);
        return count;
    }

private:
    std::string_view text_;
    std::size_t largest_piece_;
    std::size_t failure_;
    std::size_t position_ = 0;
    std::uint64_t state_ = 0;
    bool failed_ = false;
};
