#include "mt940/pending_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavrel;

namespace {

// Numbered lines of about line_length bytes, bytes in all at least: no two statements share a
// line, so a line handed out twice or from the wrong statement shows.
std::vector<std::string> numbered_lines(char statement, std::size_t bytes, std::size_t line_length)
{
    std::vector<std::string> lines;
    for (std::size_t total = 0; total < bytes;) {
        std::string line = statement + std::to_string(lines.size());
        line.resize(line_length - 2, '.');
        lines.push_back(line + "\r\n");
        total += lines.back().size();
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

} // namespace

TEST(pending_entries, each_statement_hands_out_its_own_entries_once)
{
    // Two statements beyond the temporary file's threshold, the second shorter, then one that
    // stays in memory: the file is reused from its start and nothing of the earlier ones returns.
    const std::pair<char, std::size_t> statements[] = {
        { 'a', std::size_t(17) << 20 },
        { 'b', std::size_t(9) << 20 },
        { 'c', std::size_t(1) << 10 },
    };
    PendingEntries pending;
    for (const auto& [statement, bytes] : statements) {
        const std::vector<std::string> lines = numbered_lines(statement, bytes, 100);
        for (const std::string& line : lines) {
            pending.buffer() += line;
            pending.settle();
        }
        ASSERT_FALSE(pending.empty());
        std::string handed_out;
        if (statement == 'b') {
            StringSink sink;
            BufferedWriter out(sink);
            pending.write_to(out);
            out.flush();
            handed_out = sink.text;
        } else {
            pending.take_all([&](std::string_view bytes_taken) { handed_out += bytes_taken; });
        }
        EXPECT_EQ(pending.error_number(), 0);
        EXPECT_TRUE(pending.empty());
        ASSERT_EQ(handed_out.size(), joined(lines).size()) << statement;
        EXPECT_TRUE(handed_out == joined(lines)) << statement; // not megabytes of text
    }
}

TEST(reversed_output, pieces_come_back_last_first_and_once)
{
    // Several blocks through the temporary file, pieces added both ways; then a second round
    // that spills too and a third that does not.
    const std::pair<char, std::size_t> rounds[] = {
        { 'a', std::size_t(7) << 20 },
        { 'b', std::size_t(3) << 20 },
        { 'c', std::size_t(1) << 10 },
    };
    ReversedOutput reversed;
    for (const auto& [round, bytes] : rounds) {
        const std::vector<std::string> pieces = numbered_lines(round, bytes, 60);
        for (std::size_t n = 0; n < pieces.size(); ++n) {
            if (n % 2) {
                reversed.add(pieces[n]);
            } else {
                reversed.piece_buffer() += pieces[n];
                reversed.end_piece();
            }
        }
        StringSink sink;
        reversed.write_to(sink);
        EXPECT_EQ(reversed.error_number(), 0);
        const std::string expected = joined({ pieces.rbegin(), pieces.rend() });
        ASSERT_EQ(sink.text.size(), expected.size()) << round;
        EXPECT_TRUE(sink.text == expected) << round;
    }
}
