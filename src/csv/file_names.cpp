#include "csv/file_names.h"

#include <filesystem>

namespace kavrel {

std::string output_file_name_for(std::string_view input_file_name)
{
    constexpr std::string_view extension = "txt";
    std::string output(input_file_name);
    const std::size_t replaced = std::min(output.size(), extension.size());
    output.replace(
        output.size() - replaced, replaced, extension.substr(extension.size() - replaced));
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
