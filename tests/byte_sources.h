#pragma once

#include "io/byte_stream.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kavrel::testing {

// Hands out prefix, then pattern repeated, size bytes in all, made up as they are read: inputs
// of any size without holding them. Keeps the sizes asked of it.
class GeneratedSource final : public ByteSource {
public:
    GeneratedSource(std::string prefix, std::string pattern, std::uint64_t size)
        : prefix_(std::move(prefix))
        , pattern_(std::move(pattern))
        , size_(size)
    {
    }
    std::size_t read(char* destination, std::size_t size) override
    {
        requests.push_back(size);
        const auto count
            = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - handed_out));
        for (std::size_t i = 0; i < count; ++i, ++handed_out)
            destination[i] = handed_out < prefix_.size()
                ? prefix_[handed_out]
                : pattern_[(handed_out - prefix_.size()) % pattern_.size()];
        return count;
    }
    std::vector<std::size_t> requests;
    std::uint64_t handed_out = 0;

private:
    std::string prefix_;
    std::string pattern_;
    std::uint64_t size_;
};

} // namespace kavrel::testing
