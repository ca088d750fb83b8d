// File names and file kinds where Windows differs from Linux: the program keeps paths in UTF-8,
// and on Windows they reach the system as UTF-16. On Linux the same cases hold as they are.

#include "cli/cli.h"
#include "convert/file_names.h"
#include "io/atomic_file.h"
#include "io/byte_stream.h"
#include "io/temporary_file.h"
#include "reference/ascending.h"
#include "settings/config_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#ifdef _WIN32
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <io.h>
#include <windows.h>
#endif

using namespace kavrel;
using kavrel::testing::data_file;
using kavrel::testing::TempDir;

namespace fs = std::filesystem;

namespace {

// u8string gives UTF-8 on either system, whereas string() on Windows would go through the ANSI
// code page, which may have no place for letters such as Ł. The bytes are copied one by one
// because a char8_t string does not convert to std::string.
std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// By the path's own form, which on Windows is UTF-16: the helpers of test_files take a char
// path in the ANSI code page there.
std::string contents(const fs::path& path)
{
    // Binary mode keeps "\r\n" as two bytes on Windows, so an exact comparison also checks the
    // line ends. A file that cannot be opened reads as an empty string and shows up as a mismatch
    // in the comparison.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& path, std::string_view bytes)
{
    // Opening truncates an earlier file. The stream closes on return, so the bytes are on file and
    // the handle is released before the code under test opens the same path.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bare names, one level deep. Tests compare the whole set, so a leftover temporary file fails them
// just as a missing file does.
std::set<fs::path> names_in(const TempDir& folder)
{
    std::set<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        names.insert(entry.path().filename());
    return names;
}

// Runs the program in-process. Standard output is dropped, and err is overwritten by each call, so
// a failure message shows the latest run only.
int run(const std::vector<std::string>& args, std::string& err)
{
    std::ostringstream out;
    std::ostringstream errors;
    const int status = run_cli(args, out, errors);
    err = errors.str();
    return status;
}

} // namespace

TEST(windows_paths, names_beyond_ascii_are_read_written_and_replaced)
{
    const TempDir folder;
    const fs::path input = folder.path() / fs::path(u8"Überweisungen €.csv");
    const fs::path config = folder.path() / fs::path(u8"Einstellungen für Łódź.cfg");
    const fs::path output = folder.path() / fs::path(u8"Kontoauszüge €.txt");
    // The input's name with .txt in place of .csv: where the run without -o is expected to write.
    const fs::path default_output = folder.path() / fs::path(u8"Überweisungen €.txt");
    put(input, data_file("worked_example.csv"));
    // Puts a file in the way, so that the first run has to replace one with a name beyond ASCII
    // rather than create it.
    put(output, "earlier\r\n");
    // The worked example needs the prefix INVOICE: the output shows that the settings were read.
    ConversionSettings settings = settings_after_start(std::nullopt);
    settings.invoice_prefix = "INVOICE";
    ASSERT_TRUE(write_config(utf8(config), config_lines(settings)));

    std::string err;
    ASSERT_EQ(run({ "--config", utf8(config), "-o", utf8(output), utf8(input) }, err), 0) << err;
    EXPECT_EQ(contents(output), data_file("worked_example_ascending.txt"));
    ASSERT_EQ(run({ "--config", utf8(config), "--order", "descending", utf8(input) }, err), 0)
        << err;
    EXPECT_EQ(contents(default_output), data_file("worked_example_descending.txt"));

    // The input under another spelling is still the input, and is never written.
    const fs::path input_again = folder.path() / "." / input.filename();
    // Joining with "." does not normalise the path: the text differs from the input's while both
    // lead to the same file, so comparing strings would not be enough to refuse it.
    EXPECT_EQ(run({ "--config", utf8(config), "-o", utf8(input_again), utf8(input) }, err), 3);
    EXPECT_EQ(contents(input), data_file("worked_example.csv"));

    // The run without -o left this file in descending order, so finding ascending content
    // afterwards proves that it was rewritten under its own name.
    ASSERT_TRUE(Ascending(utf8(default_output)));
    EXPECT_EQ(contents(default_output), data_file("worked_example_ascending.txt"));
    EXPECT_EQ(names_in(folder),
        (std::set<fs::path> {
            input.filename(), config.filename(), output.filename(), default_output.filename() }));
}

TEST(windows_paths, folders_and_devices_are_told_apart_from_files)
{
    const TempDir folder;
    const std::string sub = folder.file("sub");
    fs::create_directory(sub);
#ifdef _WIN32
    // Windows resolves this name to the null device in whatever folder it is used, so no path is
    // needed.
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    // These three helpers fold success into a word and failure into its reason, so each case below
    // is a single string comparison, and an unexpected success is readable in the output.
    const auto config_reason = [](const std::string& path) {
        const auto lines = read_config_lines(path);
        return lines ? std::string("read") : lines.error().reason;
    };
    const auto input_reason = [](const std::string& path) {
        const auto source = FileSource::open(path);
        return source ? std::string("opened") : source.error().reason;
    };
    const auto output_reason = [](const std::string& path) {
        const auto written = write_file_atomically(path, "statement\r\n");
        return written ? std::string("written") : written.error().reason;
    };
    EXPECT_EQ(config_reason(sub), "Is a directory");
    EXPECT_EQ(input_reason(sub), "Is a directory");
    EXPECT_EQ(output_reason(sub), "Is a directory");
    EXPECT_EQ(config_reason(device), "Invalid argument");
    EXPECT_EQ(input_reason(device), "Not a regular file (a character device)");
    // A device is written through: there is no file to put in its place.
    EXPECT_EQ(output_reason(device), "written");
    // Neither a temporary file nor a file named after the device was left behind, and the folder
    // survived the attempt to write over it.
    EXPECT_EQ(names_in(folder), std::set<fs::path> { "sub" });
}

TEST(windows_paths, the_temporary_file_lies_beside_its_target)
{
    const TempDir folder;
    fs::create_directory(folder.path() / "sub");
    // Given back however the test ends, before the folder goes.
    const struct WorkingFolder {
        // Initialised when the object is built, so it holds the old folder only because the object
        // is declared before the change of folder below.
        fs::path previous = fs::current_path();
        // Locals are destroyed in reverse order, so this runs before TempDir's destructor. Windows
        // does not remove a folder that is a process's current one.
        ~WorkingFolder() { fs::current_path(previous); }
    } working_folder;
    fs::current_path(folder.path());
    std::vector<std::string> targets { "sub/a.txt" };
#ifdef _WIN32
    // Only Windows takes a backslash as a separator; on Linux "sub\\b.txt" would be one file name
    // in the current folder. The last target mixes in an absolute path.
    targets.insert(targets.end(), { "sub\\b.txt", folder.file("sub") + "\\c.txt" });
#endif
    for (const std::string& target : targets) {
        auto file = AtomicFile::create(target);
        ASSERT_TRUE(file) << target << ": " << file.error().reason;
        // Taken before commit, while the temporary file still exists. Only its last part is used:
        // looking for it under sub fails if it was created in the current folder or the system's
        // temporary folder.
        const fs::path temporary = file->temporary_path();
        EXPECT_TRUE(fs::exists(folder.path() / "sub" / temporary.filename())) << target;
        file->write("new\r\n");
        ASSERT_TRUE(file->commit()) << target;
        EXPECT_EQ(contents(folder.path() / "sub" / fs::path(target).filename()), "new\r\n");
    }
    // One file per target, which is three on Windows and one on Linux. A temporary file that
    // outlived its commit would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "sub"), {}),
        static_cast<std::ptrdiff_t>(targets.size()));
}

#ifdef _WIN32
namespace {

// Wine's ntdll exports this function and Windows' own does not. The module is loaded in every
// process, so its handle can be taken without loading it.
bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"); }

} // namespace

TEST(windows_paths, the_output_name_stays_in_a_folder_named_the_windows_way)
{
    // "C:ab" is relative to the current folder of drive C, so the colon ends the folder part just
    // as a backslash does, and no separator may be added after it.
    const std::pair<const char*, const char*> cases[] = {
        { "dd\\ab", "dd\\ab.txt" },
        { "C:ab", "C:ab.txt" },
        { "C:\\dd\\export.csv", "C:\\dd\\export.txt" },
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(output_file_name_for(input), output) << input;
}

TEST(windows_paths, a_currency_file_stays_in_a_folder_named_the_windows_way)
{
    // The suffix goes before the extension, so the dot must be sought in the last part only.
    // Taking the dot of "my.data" for one would give "my_EUR.data\\out", and taking the leading
    // dot of ".hidden" would give "C:_EUR.hidden".
    const std::pair<const char*, const char*> cases[] = {
        { "my.data\\out", "my.data\\out_EUR" },
        { "C:.hidden", "C:.hidden_EUR" },
        { "C:\\dd\\export.txt", "C:\\dd\\export_EUR.txt" },
    };
    for (const auto& [output, named] : cases)
        EXPECT_EQ(currency_file_name(output, "EUR"), named) << output;
}

TEST(windows_paths, a_file_read_only_or_held_open_is_left_as_it_was)
{
    const TempDir folder;
    const fs::path read_only = folder.path() / "read-only.txt";
    const fs::path held = folder.path() / "held.txt";
    put(read_only, "earlier\r\n");
    put(held, "earlier\r\n");
    ASSERT_TRUE(SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY));
    // As a spreadsheet program holds a file it shows: others may read it, but not remove it.
    const HANDLE holder = CreateFileW(
        held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // CreateFileW reports failure with this value, not with null.
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    for (const fs::path& target : { read_only, held }) {
        // Both obstacles must end in the same error, although one is an attribute of the file and
        // the other a sharing conflict. The old content can still be read while the holder is open
        // because it shares reading.
        const auto refused = write_file_atomically(utf8(target), "new\r\n");
        ASSERT_FALSE(refused) << target;
        EXPECT_EQ(refused.error().kind, IoError::Kind::create_output) << target;
        EXPECT_EQ(refused.error().reason, "Permission denied") << target;
        EXPECT_EQ(contents(target), "earlier\r\n") << target;
    }
    // The handle is closed and the attribute cleared before TempDir goes, since Windows refuses to
    // delete a file that is read-only or held without delete sharing.
    CloseHandle(holder);
    SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::set<fs::path> left = names_in(folder);
    // Wine's ReplaceFileW leaves an empty rf*.tmp of its own beside a file it cannot replace.
    if (under_wine())
        std::erase_if(left, [](const fs::path& name) {
            // Neither target can be dropped by this: "read-only.txt" begins with "re", and both
            // end in .txt.
            return name.string().starts_with("rf") && name.extension() == ".tmp";
        });
    EXPECT_EQ(left, (std::set<fs::path> { "held.txt", "read-only.txt" }));
}

TEST(windows_paths, a_replaced_file_keeps_its_attributes)
{
    if (under_wine())
        GTEST_SKIP() << "wine's ReplaceFileW does not keep the replaced file's attributes";
    const TempDir folder;
    const fs::path target = folder.path() / "hidden.txt";
    put(target, "earlier\r\n");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(write_file_atomically(utf8(target), "new\r\n"));
    EXPECT_EQ(contents(target), "new\r\n");
    // Tests the one bit, as the system may set others, such as the archive attribute, on the same
    // file.
    EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(names_in(folder), std::set<fs::path> { "hidden.txt" });
}

TEST(windows_paths, a_temporary_file_lies_in_the_temporary_folder_and_goes_when_closed)
{
    std::FILE* const file = temporary_file();
    ASSERT_NE(file, nullptr) << std::strerror(errno);
    std::wstring name(4096, L'\0');
    // On success the call returns the length without the closing null, so resizing cuts the buffer
    // to the name itself. The handle still belongs to the stream and must not be closed
    // separately.
    name.resize(GetFinalPathNameByHandleW(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))),
        name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED));
    const fs::path path = fs::temp_directory_path() / fs::path(name).filename();
    EXPECT_TRUE(fs::exists(path)) << fs::path(name);
    const std::string bytes = "statement\r\n";
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    // C requires repositioning between writing and reading on one stream; it also flushes the
    // bytes and returns to the start.
    std::rewind(file);
    std::string back(bytes.size(), '\0');
    ASSERT_EQ(std::fread(back.data(), 1, back.size(), file), back.size());
    EXPECT_EQ(back, bytes);
    // Closing is what removes the file, so the path has to be worked out while the stream is still
    // open.
    std::fclose(file);
    EXPECT_FALSE(fs::exists(path));
}
#endif
