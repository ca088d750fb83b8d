#pragma once

#include <string>
#include <string_view>

namespace kavrel {

// The MT940 file's path for a chosen CSV path: its last three characters replaced by "txt", so
// the result has the input's length; a file name (after the last '/') shorter than three
// characters gets ".txt" appended instead.
std::string output_file_name_for(std::string_view input_file_name);

// True when both paths name one file: the same text, or the same existing file.
bool same_file(const std::string& first, const std::string& second);

} // namespace kavrel
