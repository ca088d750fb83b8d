#pragma once

#include <string>
#include <string_view>

namespace kavrel {

// The statement file's path for a chosen CSV path: its last three characters replaced by the
// three-letter extension, so the result has the input's length; a file name (after the last '/')
// shorter than three characters gets "." and the extension appended instead.
std::string output_file_name_for(
    std::string_view input_file_name, std::string_view extension = "txt");

// The file of one currency beside output_file_name: "_" and the code put before the extension
// ("history.txt" gives "history_USD.txt"), or after the name when it has none.
std::string currency_file_name(std::string_view output_file_name, std::string_view code);

// True when both paths name one file: the same text, or the same existing file.
bool same_file(const std::string& first, const std::string& second);

} // namespace kavrel
