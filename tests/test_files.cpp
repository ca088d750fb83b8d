/*
 * Gives the tests their files and settings: a temporary folder that lives as long as its TempDir,
 * reading and writing without newline translation, sample data below KAVREL_TEST_DATA, and a
 * complete ConversionSettings. Failing to create the folder or to open a file for reading throws,
 * so a test stops there and does not go on with empty data.
 */
#include "test_files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace kavrel::testing {

TempDir::TempDir()
{
#ifdef _WIN32
    // Windows has no mkdtemp: random names until one is free.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_
            = std::filesystem::temp_directory_path() / ("kavrel-test-" + std::to_string(random()));
        // False means the name already exists, and another is tried; other failures throw.
        if (std::filesystem::create_directory(path_))
            return;
    }
    throw std::runtime_error("cannot create a temporary folder");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "kavrel-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place with the name it created, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
#endif
}

TempDir::~TempDir()
{
    // A destructor must not throw, so errors go into this code. The owner's rights come back
    // first, because a folder a test has locked could not be emptied.
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const { return (path_ / name).string(); }

std::string TempDir::write(std::string_view name, std::string_view bytes) const
{
    const std::string target = file(name);
    // The stream closes on return, so the file is complete when the caller gets its path.
    std::ofstream out(target, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return target;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Swaps letters up to the first line end and keeps their case, so "Date" becomes "Todu".
// Separators, quotes and the rows below stay, and with them the column positions.
std::string made_up_header(std::string csv)
{
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
    constexpr std::string_view swapped = "ovkturzarxgnslefjmhdibywqc";
    for (std::size_t at = 0; at < csv.size() && csv[at] != '\n'; ++at) {
        char& c = csv[at];
        if (c >= 'a' && c <= 'z')
            c = swapped[letters.find(c)];
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(swapped[static_cast<std::size_t>(c - 'A')] - 'a' + 'A');
    }
    return csv;
}

std::string data_path(std::string_view name)
{
    return std::string(KAVREL_TEST_DATA) + "/" + std::string(name);
}

std::string data_file(std::string_view name) { return read_file(data_path(name)); }

ConversionSettings designed_settings()
{
    // Designated initializers have to follow the order in which ConversionSettings declares its
    // members.
    return ConversionSettings { .col_date = 1,
        .col_name = 4,
        .col_currency = 7,
        .col_gross = 8,
        .col_fee = 9,
        .col_invoice = 33,
        .col_balance = 36,
        .col_address = 15,
        .col_reference = 13,
        .col_type = 5,
        .account_number = "0123456789",
        .currency_code = "EUR",
        .currency_index = 4,
        .mt940_format = 1,
        .statement_period = 0,
        .date_order = 0,
        .sepa_code_credit = "NDDT092",
        .sepa_code_debit = "NDDT005",
        .invoice_prefix = "Factuur nr.",
        .language_index = Language::english,
        .last_csv_path = "",
        .mt940_dialect = 0 };
}

} // namespace kavrel::testing
