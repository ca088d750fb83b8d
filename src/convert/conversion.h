#pragma once

#include <cstdint>

namespace kavrel {

// What a conversion that read its whole input produced; what stopped it (an unreadable or
// unwritable file, a value that does not read) is told apart from it by the caller's outcome.
struct ConversionResult {
    bool records_found = false;
    std::uint64_t records_taken = 0;
    std::uint64_t statements = 0;
};

} // namespace kavrel
