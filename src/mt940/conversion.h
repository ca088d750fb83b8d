/*
 * Holds what a conversion reports back: whether records matched, and counts.
 */
#pragma once

#include <cstdint>

namespace kavrel {

struct ConversionResult {
    bool records_found = false;
    std::uint64_t records_taken = 0;
    std::uint64_t statements = 0;
};

} // namespace kavrel
