#include "csv/file_names.h"

#include <filesystem>

namespace kavrel {

std::string output_file_name_for(std::string_view input_file_name)
{
    constexpr std::string_view extension = "txt";
    std::string output(input_file_name);
    const std::size_t slash = output.rfind('/');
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
    return std::filesystem::equivalent(first, second, error) && !error;
}

} // namespace kavrel
