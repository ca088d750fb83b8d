/*
 * Gives awkward paths to the atomic writer, the output naming and the command line: FIFOs, device
 * nodes, chains of links, very long names. The node and link tests build such a path in a
 * temporary folder, write through it and check both the bytes that arrived and what is left at the
 * path. Where a stray file could appear, the folder's whole tree is compared too. Command line
 * tests run in-process on string streams, and those that need POSIX calls skip themselves on
 * Windows.
 */
#include "cli/cli.h"
#include "convert/file_names.h"
#include "io/atomic_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <sstream>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

using namespace kavrel;
using kavrel::testing::data_file;
using kavrel::testing::read_file;
using kavrel::testing::TempDir;

namespace fs = std::filesystem;

namespace {

// Every path below folder, relative to it.
std::set<std::string> tree_of(const TempDir& folder)
{
    std::set<std::string> names;
    // The iterator lists a link to a folder without entering it, so lnk -> sub adds just "lnk" and
    // a loop of links cannot trap the walk.
    for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
        names.insert(entry.path().lexically_relative(folder.path()).string());
    return names;
}

#ifndef _WIN32
// Uses lstat, so a link reports S_IFLNK and not its target's type. A path that cannot be examined
// gives 0, which equals none of the types the tests expect.
mode_t type_of(const std::string& path)
{
    struct stat status { };
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// What a descriptor that does not block holds right now.
std::string pending_bytes(int descriptor)
{
    std::string bytes;
    char buffer[4096];
    // read returns 0 at end of file and -1 when an open pipe is empty; either ends the loop. On a
    // blocking descriptor the last call would wait while a writer stays open.
    for (ssize_t count; (count = read(descriptor, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(count));
    return bytes;
}
#endif

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun run(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_cli(args, out, err);
    return { status, out.str(), err.str() };
}

// Runs in a fresh working folder so that no Kavrel.cfg of the machine is read.
class hostile_cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working folder belongs to the whole process, so it is saved before the switch and
        // put back in TearDown, before folder_ is destroyed.
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
        input_ = folder_.write("export.csv", data_file("worked_example.csv"));
    }
    void TearDown() override { fs::current_path(previous_); }

    TempDir folder_;
    fs::path previous_;
    std::string input_;
};

} // namespace

TEST(atomic_file, nodes_that_are_not_files_are_written_through)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs and device nodes are POSIX";
#else
    const TempDir folder;
    struct Case {
        const char* name;
        mode_t type;
        dev_t device;
    };
    // With the pipe first, its checks are done before a refused device node skips the rest of the
    // test.
    const Case cases[] = {
        { "pipe", S_IFIFO, 0 },
        { "null", S_IFCHR, makedev(1, 3) },
    };
    for (const auto& c : cases) {
        const std::string node = folder.file(c.name);
        if (mknod(node.c_str(), c.type | 0666, c.device) != 0) {
            ASSERT_EQ(errno, EPERM) << c.name;
            GTEST_SKIP() << "making a device node needs root";
        }
        // Held open at both ends, so writing does not wait for a reader and the bytes can be
        // read back.
        const int keeper = open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(keeper, 0) << c.name;
        ASSERT_TRUE(write_file_atomically(node, "statement\r\n")) << c.name;
        // A regular file renamed over the node would let the write succeed but show S_IFREG here.
        EXPECT_EQ(type_of(node), c.type) << c.name;
        if (c.type == S_IFIFO) {
            EXPECT_EQ(pending_bytes(keeper), "statement\r\n");
        }
        close(keeper);
    }
    EXPECT_EQ(tree_of(folder), (std::set<std::string> { "null", "pipe" }));
#endif
}

TEST(atomic_file, a_link_stays_a_link_and_its_final_target_is_replaced)
{
#ifdef _WIN32
    GTEST_SKIP() << "links are followed by the POSIX code only";
#else
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, link text; first written
        std::string target;
        bool target_exists;
    };
    // Link text is resolved from the folder that holds the link: sub/out.txt with "../real.txt"
    // ends at real.txt beside sub. In the lnk case a link sits in the middle of the path.
    const Case cases[] = {
        { "link to a file", { { "out.txt", "real.txt" } }, "real.txt", true },
        { "link to a link", { { "out.txt", "mid.txt" }, { "mid.txt", "real.txt" } }, "real.txt",
            true },
        { "link into a folder", { { "out.txt", "sub/real.txt" } }, "sub/real.txt", true },
        { "link out of a folder", { { "sub/out.txt", "../real.txt" } }, "real.txt", true },
        { "link to a folder's link", { { "out.txt", "lnk/real.txt" }, { "lnk", "sub" } },
            "sub/real.txt", true },
        { "link to nothing yet", { { "out.txt", "new.txt" } }, "new.txt", false },
    };
    for (const auto& c : cases) {
        const TempDir folder;
        fs::create_directory(folder.file("sub"));
        if (c.target_exists)
            folder.write(c.target, "earlier\r\n");
        for (const auto& [name, text] : c.links)
            fs::create_symlink(text, folder.file(name));
        std::set<std::string> before = tree_of(folder);
        // Adds the one file the write may create, new.txt in the last case; an existing target
        // changes nothing. A leftover temporary file would break the later comparison.
        before.insert(c.target);

        const auto written = write_file_atomically(folder.file(c.links[0].first), "new\r\n");
        ASSERT_TRUE(written) << c.what << ": " << written.error().reason;
        EXPECT_EQ(read_file(folder.file(c.target)), "new\r\n") << c.what;
        EXPECT_EQ(type_of(folder.file(c.target)), S_IFREG) << c.what;
        for (const auto& [name, text] : c.links) {
            ASSERT_TRUE(fs::is_symlink(folder.file(name))) << c.what << ": " << name;
            EXPECT_EQ(fs::read_symlink(folder.file(name)), text) << c.what;
        }
        EXPECT_EQ(tree_of(folder), before) << c.what;
    }

    // Two links that point at each other have no final target, so the write must fail and leave
    // both links in place.
    const TempDir folder;
    fs::create_symlink("b", folder.file("a"));
    fs::create_symlink("a", folder.file("b"));
    const auto looped = write_file_atomically(folder.file("a"), "new\r\n");
    ASSERT_FALSE(looped);
    EXPECT_EQ(looped.error().kind, IoError::Kind::create_output);
    EXPECT_EQ(tree_of(folder), (std::set<std::string> { "a", "b" }));
#endif
}

// /dev/stdout is such a link: the descriptor is written, the link never replaced.
TEST(atomic_file, a_link_to_an_open_descriptor_writes_to_that_descriptor)
{
#ifdef _WIN32
    GTEST_SKIP() << "/proc and pipe2 are Linux";
#else
    const TempDir folder;
    int pipe_ends[2];
    ASSERT_EQ(pipe2(pipe_ends, O_NONBLOCK | O_CLOEXEC), 0);
    // The log already holds text and is opened for appending, so finding "earlier" still in front
    // of the statement shows that the write neither truncated the file nor started at its
    // beginning.
    const int log = open(folder.write("log", "earlier\n").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(log, 0);
    const std::pair<const char*, int> cases[] = { { "pipe", pipe_ends[1] }, { "appended", log } };
    for (const auto& [name, descriptor] : cases) {
        // The link names a descriptor by number, so descriptor 7 gives /proc/self/fd/7. It leads
        // there only within this process and while the descriptor is open.
        fs::create_symlink("/proc/self/fd/" + std::to_string(descriptor), folder.file(name));
        const auto written = write_file_atomically(folder.file(name), "statement\r\n");
        ASSERT_TRUE(written) << name << ": " << written.error().reason;
        EXPECT_TRUE(fs::is_symlink(folder.file(name))) << name;
    }
    EXPECT_EQ(pending_bytes(pipe_ends[0]), "statement\r\n");
    EXPECT_EQ(read_file(folder.file("log")), "earlier\nstatement\r\n");
    EXPECT_EQ(tree_of(folder), (std::set<std::string> { "appended", "log", "pipe" }));
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    close(log);
#endif
}

TEST(atomic_file, a_replaced_file_keeps_owner_and_group_but_no_special_bits)
{
#ifdef _WIN32
    GTEST_SKIP() << "owners and mode bits are POSIX";
#else
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    constexpr uid_t owner = 65534; // nobody
    constexpr gid_t group = 65534;
    // Mode before the write, then mode expected after it. The permission bits survive and the
    // set-ID and sticky bits are dropped: 06711 loses 06000 and becomes 0711.
    const std::pair<mode_t, mode_t> cases[] = {
        { 0600, 0600 },
        { 0640, 0640 },
        { 04755, 0755 },
        { 02770, 0770 },
        { 01644, 0644 },
        { 06711, 0711 },
    };
    for (const auto& [before, after] : cases) {
        const TempDir folder;
        const std::string target = folder.write("statement.txt", "earlier\r\n");
        ASSERT_EQ(chown(target.c_str(), owner, group), 0);
        // chmod has to follow chown, because a change of owner can clear the set-ID bits and leave
        // the 04755 and 06711 cases nothing to test.
        ASSERT_EQ(chmod(target.c_str(), before), 0);
        ASSERT_TRUE(write_file_atomically(target, "new\r\n"));
        struct stat status { };
        ASSERT_EQ(stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, owner) << std::oct << before;
        EXPECT_EQ(status.st_gid, group) << std::oct << before;
        EXPECT_EQ(status.st_mode & 07777, after) << std::oct << before;
        EXPECT_EQ(read_file(target), "new\r\n");
    }
#endif
}

TEST(file_names, the_output_name_stays_in_the_input_folder)
{
    // With three or more characters after the last slash, the last three become "txt", so export
    // without an extension gives exptxt. Shorter names get ".txt" added: cutting three characters
    // from "dd/ab" would take the slash too and yield "ddtxt", outside dd.
    const std::pair<const char*, const char*> cases[] = {
        { "dd/ab", "dd/ab.txt" },
        { "dd/a", "dd/a.txt" },
        { "dd/", "dd/.txt" },
        { "/x", "/x.txt" },
        { "ab", "ab.txt" },
        { "dd/abc", "dd/txt" },
        { "dd/export.csv", "dd/export.txt" },
        { "a/b.c/export", "a/b.c/exptxt" },
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(output_file_name_for(input), output) << input;
}

TEST_F(hostile_cli, the_longest_file_names_convert)
{
    // Many file systems stop at 255 bytes per name. Stems of 248 and 251 characters plus ".csv"
    // give 252 and 255, and the output names are as long, so a temporary name that extends the
    // longer one would not fit.
    for (const std::size_t length : { 252, 255 }) {
        const std::string stem(length - 4, 'x');
        const std::string input = folder_.write(stem + ".csv", data_file("worked_example.csv"));
        const CliRun result = run({ "--invoice-prefix", "INVOICE", input });
        ASSERT_EQ(result.status, 0) << length << ": " << result.err;
        EXPECT_EQ(read_file(folder_.file(stem + ".txt")), data_file("worked_example_ascending.txt"))
            << length;
    }
}

TEST_F(hostile_cli, dash_writes_the_statements_to_standard_output)
{
    const CliRun result = run({ "--invoice-prefix", "INVOICE", "-o", "-", input_ });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, data_file("worked_example_ascending.txt"));
    // The report goes to the error stream, so the output stream holds nothing but statements. The
    // tree below shows that no file named "-" or export.txt was made.
    EXPECT_EQ(result.err, "Converted 3 records into 2 statements: standard output\n");
    EXPECT_EQ(tree_of(folder_), std::set<std::string> { "export.csv" });
}

TEST_F(hostile_cli, a_fifo_as_input_is_refused_at_once)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs are POSIX";
#else
    const std::string fifo = folder_.file("export-fifo.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> cases[] = {
        { fifo },
        { "--layout", fifo },
        { "--describe", fifo },
    };
    for (const auto& args : cases) {
        // Opening a FIFO for reading can block until a writer comes, so the run gets its own
        // thread and can be timed. A deferred launch would not start before get. args may be
        // captured by reference because get is called in the same pass of the loop.
        auto running = std::async(std::launch::async, [&args] { return run(args); });
        if (running.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            ADD_FAILURE() << args[0] << ": still waiting for a writer after 5 seconds";
            // A writer that comes and goes lets the waiting open return.
            while (running.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                if (const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
                    close(writer);
        }
        const CliRun result = running.get();
        EXPECT_EQ(result.status, 2) << args[0];
        EXPECT_NE(
            result.err.find("\"" + fifo + "\": Not a regular file (a FIFO)"), std::string::npos)
            << args[0] << ": " << result.err;
    }
    EXPECT_EQ(tree_of(folder_), (std::set<std::string> { "export-fifo.csv", "export.csv" }));
#endif
}
