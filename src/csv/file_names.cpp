#include "csv/file_names.h"

#include <filesystem>

namespace kavrel {

std::string output_file_name_for(std::string_view input_file_name)
{
    constexpr std::string_view extension = "txt";
    std::string output(input_file_name);
#ifdef _WIN32
    // A backslash separates folders there too, and "C:name" lies in drive C's working folder.
    const std::size_t slash = output.find_last_of("/\\:");
#else
    const std::size_t slash = output.rfind('/');
#endif
    const std::size_t name_length
        = slash == std::string::npos ? output.size() : output.size() - slash - 1;
    // Replacing across the '/' would put the output outside the input's folder.
    if (name_length < extension.size())
        return output + "." + std::string(extension);
    output.replace(output.size() - extension.size(), extension.size(), extension);
    return output;
}

bool same_file(const std::string& first, const std::string& second)
{
    if (first == second)
        return true;
    std::error_code error;
#ifdef _WIN32
    // std::filesystem takes a char path there for the locale's code page, not UTF-8 as ours.
    const auto utf8 = [](const std::string& text) {
        return std::filesystem::path(std::u8string(text.begin(), text.end()));
    };
    return std::filesystem::equivalent(utf8(first), utf8(second), error) && !error;
#else
    return std::filesystem::equivalent(first, second, error) && !error;
#endif
}

} // namespace kavrel
