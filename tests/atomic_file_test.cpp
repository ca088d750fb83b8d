/*
 * Checks how AtomicFile replaces a target: text goes to a temporary file in the target's folder,
 * commit puts it under the target's name, and destroying an uncommitted object removes the
 * temporary file. The tests share one path: create, write, then commit or abandon, inside a
 * TempDir of their own. They then read the target back and list the folder, so that both a changed
 * target and a leftover temporary file show.
 */
#include "file_limits.h"
#include "io/atomic_file.h"
#include "lang/io_messages.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

using namespace kavrel;
using kavrel::testing::names_in;
using kavrel::testing::read_file;
using kavrel::testing::TempDir;
#ifndef _WIN32
using kavrel::testing::with_file_size_limit;
#endif

TEST(atomic_file, an_uncommitted_file_leaves_the_target_as_it_was)
{
    const TempDir folder;
    const std::string target = folder.write("statement.txt", "earlier\r\n");
    {
        auto file = AtomicFile::create(target);
        ASSERT_TRUE(file);
        file->write("half of a new statement");
        // The text is already on disk before any commit, so the checks after the block concern a
        // temporary file that existed and held data.
        EXPECT_EQ(read_file(file->temporary_path()), "half of a new statement");
    } // abandoned, as when a conversion fails half-way
    EXPECT_EQ(read_file(target), "earlier\r\n");
    EXPECT_EQ(names_in(folder), std::vector<std::string> { "statement.txt" });
}

TEST(atomic_file, a_moved_file_still_commits_once_and_cleans_up_once)
{
    const TempDir folder;
    const std::string target = folder.file("statement.txt");
    auto created = AtomicFile::create(target);
    ASSERT_TRUE(created);
    AtomicFile file = std::move(*created);
    EXPECT_TRUE(created->temporary_path().empty()); // the moved-from file owns nothing
    file.write("new\r\n");
    AtomicFile moved_again = std::move(file);
    ASSERT_TRUE(moved_again.commit());
    EXPECT_EQ(read_file(target), "new\r\n");

    auto abandoned = AtomicFile::create(target);
    ASSERT_TRUE(abandoned);
    abandoned->write("never committed");
    // The object assigned to has already committed its file; taking over the second temporary file
    // must leave that committed target alone.
    moved_again = std::move(*abandoned);
    EXPECT_EQ(names_in(folder).size(), 2u); // the target and the new temporary file
    moved_again = AtomicFile(std::move(moved_again)); // self-replacement keeps the file
    EXPECT_EQ(names_in(folder).size(), 2u);
    {
        // last takes the file over and is destroyed uncommitted at the brace, which must remove
        // the temporary file.
        const AtomicFile last = std::move(moved_again);
    }
    EXPECT_EQ(read_file(target), "new\r\n");
    EXPECT_EQ(names_in(folder), std::vector<std::string> { "statement.txt" });
}

#ifndef _WIN32
// Windows keeps no mode bits: there fs::permissions sets or clears read-only alone.
TEST(atomic_file, a_replaced_file_keeps_its_permissions)
{
    namespace fs = std::filesystem;
    const TempDir folder;
    const std::string target = folder.write("statement.txt", "earlier\r\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    auto file = AtomicFile::create(target, AtomicFile::Durability::rebuildable);
    ASSERT_TRUE(file);
    file->write("new\r\n");
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(read_file(target), "new\r\n");
    EXPECT_EQ(fs::status(target).permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names_in(folder), std::vector<std::string> { "statement.txt" });
}

TEST(atomic_file, a_write_past_the_size_limit_fails_the_commit_with_its_reason)
{
    const TempDir folder;
    const std::string target = folder.write("statement.txt", "earlier\r\n");
    const std::string said = with_file_size_limit(4096, [&] {
        auto file = AtomicFile::create(target);
        if (!file)
            return describe(file.error());
        // 10000 bytes exceed the limit of 4096. The failure is not looked for here: commit has to
        // report it, with EFBIG as the reason.
        file->write(std::string(10000, 'x'));
        const Status committed = file->commit();
        return committed ? std::string("committed") : describe(committed.error());
    });
    EXPECT_EQ(said, "Unable to write file \"" + target + "\": " + error_text(EFBIG));
    EXPECT_EQ(read_file(target), "earlier\r\n");
    EXPECT_EQ(names_in(folder), std::vector<std::string> { "statement.txt" });
}
#endif
