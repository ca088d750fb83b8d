#include "convert/file_names.h"

#include <filesystem>

namespace kavrel {

namespace {

    // Where the file's own name starts in path: after its last folder separator.
    std::size_t name_start(std::string_view path)
    {
#ifdef _WIN32
        // A backslash separates folders there too, and "C:name" lies in drive C's working folder.
        const std::size_t slash = path.find_last_of("/\\:");
#else
        const std::size_t slash = path.rfind('/');
#endif
        return slash == std::string_view::npos ? 0 : slash + 1;
    }

} // namespace

std::string output_file_name_for(std::string_view input_file_name, std::string_view extension)
{
    std::string output(input_file_name);
    const std::size_t name_length = output.size() - name_start(output);
    // Replacing across the '/' would put the output outside the input's folder.
    if (name_length < extension.size())
        return output + "." + std::string(extension);
    output.replace(output.size() - extension.size(), extension.size(), extension);
    return output;
}

std::string currency_file_name(std::string_view output_file_name, std::string_view code)
{
    const std::size_t start = name_start(output_file_name);
    // A dot that starts the name makes a hidden file, not an extension.
    const std::size_t dot = output_file_name.rfind('.');
    const std::size_t end
        = dot == std::string_view::npos || dot <= start ? output_file_name.size() : dot;
    std::string name(output_file_name.substr(0, end));
    name += '_';
    name += code;
    name += output_file_name.substr(end);
    return name;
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
