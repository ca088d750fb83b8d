#include "byte_sources.h"
#include "csv/records.h"
#include "paypal/export_rows.h"
#include "paypal/layout_check.h"
#include "reference/ascending.h"
#include "settings/config_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kavrel;
using kavrel::testing::GeneratedSource;
using kavrel::testing::TempDir;

namespace {

class DiscardSink final : public ByteSink {
public:
    void write(std::string_view) override { }
};

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
long status_kib(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// How much resident memory work adds at its peak, in KiB; -1 when that cannot be measured or
// work does not end normally. It runs in a child process that first returns the free memory
// of earlier tests to the system and starts its peak afresh, so that only work's own counts.
long peak_growth_kib(const std::function<void()>& work)
{
    int result[2];
    if (pipe(result) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        malloc_trim(0);
        long growth = -1;
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5" << std::flush; // the peak becomes the current size
        const long before = status_kib("VmRSS");
        // Reading the status file may itself take a page or two.
        if (reset && before > 0 && status_kib("VmHWM") < before + 1024) {
            work();
            growth = status_kib("VmHWM") - before;
        }
        const bool written = write(result[1], &growth, sizeof growth) == sizeof growth;
        _exit(written ? 0 : 1);
    }
    close(result[1]);
    long growth = -1;
    if (child < 0 || read(result[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(result[0]);
    int status = 0;
    if (child > 0
        && (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
        growth = -1;
    return growth;
}

void read_all_records(ByteSource& source)
{
    RecordReader reader(source);
    while (reader.next_raw()) { }
}

} // namespace

TEST(limits, memory_stays_small_whatever_the_input)
{
    const std::uint64_t mib = 1 << 20;
    const TempDir folder;
    // One statement of two million entries, its lines as short as the rewrite allows.
    const std::string statement = folder.file("statement.txt");
    {
        std::ofstream out(statement, std::ios::binary);
        out << ":940:\r\n:20:A\r\n:25:1\r\n:28C:1\r\n:60F:C\r\n";
        const std::string pair = ":61:x\r\n:86:y\r\n";
        std::string chunk;
        for (int k = 0; k < 10'000; ++k)
            chunk += pair;
        for (int k = 0; k < 200; ++k)
            out << chunk;
        out << ":62F:C\r\n-XXX\r\n";
    }
    // One statement whose only entry has a 64 MiB line.
    const std::string long_line = folder.file("long_line.txt");
    {
        std::ofstream out(long_line, std::ios::binary);
        out << ":940:\r\n:20:A\r\n:25:1\r\n:28C:1\r\n:60F:C\r\n:61:x\r\n:86:";
        const std::string chunk(mib, 'y');
        for (int k = 0; k < 64; ++k)
            out << chunk;
        out << "\r\n:62F:C\r\n-XXX\r\n";
    }
    // A configuration file without a line end, sparse: it takes no room on disk.
    const std::string config = folder.write("Kavrel.cfg", "");
    ASSERT_EQ(truncate(config.c_str(), static_cast<off_t>(256 * mib)), 0);
    std::string largest_record(max_record_bytes, ',');

    // The whole program stays under 64 MiB with what it holds besides; the ascending rewrite
    // holds its read window and its write buffer, about 6 MiB.
    const long program_kib = 48 * 1024;
    const long rewrite_kib = 12 * 1024;
    struct Case {
        const char* what;
        std::function<void()> work;
        long limit_kib = program_kib;
    };
    const Case cases[] = {
        { "256 MiB of NUL bytes",
            [&] {
                GeneratedSource source("", std::string(1, '\0'), 256 * mib);
                read_all_records(source);
            } },
        { "16 million commas in one line",
            [&] {
                GeneratedSource source("", ",", 16 * mib);
                read_all_records(source);
            } },
        { "a 16 MiB header in the layout check",
            [&] {
                GeneratedSource source("", "Date,", 16 * mib);
                (void)layout_rows(source);
            } },
        { "a header of 2 million quoted titles",
            [&] {
                GeneratedSource source("", "\"Title\",", 16 * mib);
                (void)read_header(source);
            } },
        { "the largest record split into its fields", [&] { (void)split_fields(largest_record); } },
        { "a statement of two million entries",
            [&] {
                DiscardSink sink;
                (void)Ascending(statement, sink);
            },
            rewrite_kib },
        { "a statement with a 64 MiB line",
            [&] {
                DiscardSink sink;
                (void)Ascending(long_line, sink);
            },
            rewrite_kib },
        { "a 256 MiB configuration file", [&] { (void)read_config_lines(config); } },
    };
    if (peak_growth_kib([] {}) < 0)
        GTEST_SKIP() << "this system does not let a process reset its peak memory";
    for (const Case& c : cases) {
        const long growth = peak_growth_kib(c.work);
        ASSERT_GE(growth, 0) << c.what;
        EXPECT_LT(growth, c.limit_kib) << c.what << ": " << growth << " KiB more";
    }
}
