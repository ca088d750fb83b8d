// The system calls that make a replaced file safe, watched and failed on purpose: the program
// is linked with --wrap for them, so each call comes here first.

#include "io/atomic_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
// With --wrap=rename the linker sends calls of rename to __wrap_rename and resolves __real_rename
// to the real function. C linkage keeps the names unmangled so that they match.
int __real_fdatasync(int descriptor);
int __real_rename(const char* from, const char* to);

namespace {
    // What happened, in order: "sync", "rename".
    std::vector<std::string> calls;
    int failing_rename = 0; // the errno value the next rename fails with; 0: none fails
}

int __wrap_fdatasync(int descriptor)
{
    calls.emplace_back("sync");
    return __real_fdatasync(descriptor);
}

int __wrap_rename(const char* from, const char* to)
{
    // Recorded before the outcome is known, so a rename that fails is listed too.
    calls.emplace_back("rename");
    if (const int error_number = failing_rename; error_number != 0) {
        // Disarmed before returning, so one setting fails one rename and later ones reach the real
        // function.
        failing_rename = 0;
        errno = error_number;
        return -1;
    }
    return __real_rename(from, to);
}
}

namespace {

using namespace kavrel;
namespace fs = std::filesystem;

class io_faults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process ID and test name keep test processes that run at the same time out of each
        // other's folders.
        folder_ = fs::temp_directory_path()
            / ("kavrel-io-faults-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Both variables are global and would otherwise carry over from the test before.
        calls.clear();
        failing_rename = 0;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string target() const { return (folder_ / "history.txt").string(); }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // A file that cannot be opened reads as empty text; binary mode keeps \r\n as written.
    static std::string content(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
};

TEST_F(io_faults, the_bytes_reach_the_disk_before_the_file_takes_the_target_place)
{
    auto file = AtomicFile::create(target());
    ASSERT_TRUE(file);
    file->write(":940:\r\n");
    ASSERT_TRUE(file->commit());
    // In the other order, a crash between the two calls could leave the target name on a file
    // whose bytes were never stored.
    EXPECT_EQ(calls, (std::vector<std::string> { "sync", "rename" }));
    EXPECT_EQ(content(target()), ":940:\r\n");
}

TEST_F(io_faults, a_failed_rename_is_reported_and_leaves_the_earlier_result_alone)
{
    {
        // The unnamed stream closes at the end of this statement, so the earlier result is in the
        // file before the replacement starts.
        std::ofstream(target(), std::ios::binary) << "earlier result";
    }
    {
        auto file = AtomicFile::create(target());
        ASSERT_TRUE(file);
        file->write(":940:\r\n");
        failing_rename = EACCES;
        const Status committed = file->commit();
        ASSERT_FALSE(committed);
        EXPECT_EQ(committed.error().error_number, EACCES);
    }
    // The block above has ended and destroyed file, so its temporary file may have been removed by
    // commit or by the destructor.
    EXPECT_EQ(content(target()), "earlier result");
    EXPECT_EQ(files(), std::vector<std::string> { "history.txt" }) << "a temporary file was left";
}

} // namespace
