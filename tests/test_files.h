#pragma once

#include "settings/conversion_settings.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kavrel::testing {

// A fresh empty folder for one test, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Full path of name inside the folder.
    std::string file(std::string_view name) const;
    // Writes bytes to name inside the folder and gives its full path.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

std::string read_file(const std::string& path);
// An export with the titles of its header line in a made-up language: every letter swapped for
// another, so no title is in any language while quotes, blanks, BOM and commas stay.
std::string made_up_header(std::string csv);
// Contents of a fixture in tests/data.
std::string data_file(std::string_view name);
std::string data_path(std::string_view name);

// The default settings as the window's design gives them, written out here rather than taken
// from the code under test; in English, with no CSV file chosen yet.
ConversionSettings designed_settings();

} // namespace kavrel::testing
