#pragma once

#include "convert/booked_rows.h"
#include "io/byte_stream.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kavrel {

// The rows of one part of an export, prepared.
struct PreparedPart {
    RowTally tally;
    std::vector<BookedRow> rows; // their text_start counts in text
    std::string text;
    std::string last_date; // the date text of the part's last row, when it has rows
    std::uint64_t last_offset = 0; // where that row starts
    // A booked row whose value does not read: the part ends with it, and so does the conversion.
    std::optional<RowProblem> problem;
    std::uint64_t problem_offset = 0;
    std::string problem_text;
    // Where a reader has to go on, when the part did not end where the next one starts: a line
    // break inside quotes, a record the reader refuses or a read error there is left to it.
    std::optional<std::uint64_t> resume_at;
    bool last = false; // the input ends with this part
};

// Prepares the rows of an export from a record boundary on in parts of about part_bytes each,
// on a second thread as well as on the caller's, and hands the parts out in file order. Parts
// start after a line feed; a part whose rows do not end exactly where the next one starts
// leaves the rest to a reader (resume_at), so line breaks inside quotes are never misread.
class PreparedParts {
public:
    struct Plan {
        ExportColumns columns;
        DateOrder date_order = DateOrder::unknown;
        DecimalMark mark = DecimalMark::unknown;
        const ConversionSettings* settings = nullptr;
        const EntryWriter* entries = nullptr; // nullptr: MT940 lines
    };
    // source must read_at(); start is a record boundary.
    PreparedParts(
        const ByteSource& source, std::uint64_t start, std::size_t part_bytes, const Plan& plan);
    ~PreparedParts();
    PreparedParts(const PreparedParts&) = delete;
    PreparedParts& operator=(const PreparedParts&) = delete;

    // The next part in file order, valid until the next call; nullptr after the last.
    const PreparedPart* next();

private:
    static constexpr std::uint64_t no_boundary = ~std::uint64_t(0);
    static constexpr std::uint64_t not_found_yet = no_boundary - 1;
    // What a thread prepares with, kept from part to part with its buffers.
    struct Tools {
        explicit Tools(const Plan& plan)
            : preparer(plan.columns, plan.date_order, plan.mark, *plan.settings, plan.entries)
        {
        }
        RowPreparer preparer;
        std::optional<ExportRowReader> reader;
        ExportRow row;
    };
    std::uint64_t boundary(std::size_t part);
    std::uint64_t find_boundary(std::size_t part) const;
    std::unique_ptr<PreparedPart> prepare(std::size_t part, Tools& tools);
    std::unique_ptr<PreparedPart> spare_part();
    void work();

    const ByteSource& source_;
    const std::uint64_t start_;
    const std::size_t part_bytes_;
    const std::size_t part_count_;
    const Plan plan_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_claim_ = 0;
    std::size_t next_handed_ = 0;
    bool stopping_ = false;
    // Per part: claimed by a thread, and its rows once ready (none when the second thread
    // failed to prepare it: the caller's thread does it again).
    std::vector<char> claimed_;
    std::vector<char> ready_;
    // Where each part starts, once found: a part's start and the end of the part before are
    // one value, found once.
    std::vector<std::uint64_t> boundaries_;
    std::vector<std::unique_ptr<PreparedPart>> parts_;
    std::unique_ptr<PreparedPart> handed_;
    // Parts handed out before, for their buffers' sake.
    std::vector<std::unique_ptr<PreparedPart>> spares_;
    Tools tools_;
    std::thread worker_;
};

} // namespace kavrel
