#pragma once

#include "settings/conversion_settings.h"

#include <cstdint>

namespace kavrel {

// The tests name languages by the numbers Kavrel.cfg stores, numbers of no language included.
constexpr Language as_language(std::int32_t number) { return static_cast<Language>(number); }
constexpr Language as_language(Language language) { return language; }

} // namespace kavrel
