#include "convert/prepared_parts.h"

#include <algorithm>
#include <cstring>

namespace kavrel {

namespace {

    // Parts prepared ahead of the one handed out; each holds about its input's size.
    constexpr std::size_t parts_ahead = 8;
    // How far a part's start is looked for past its nominal offset: a record's longest line.
    constexpr std::size_t boundary_search = max_record_bytes + 2;

    std::size_t count_parts(const ByteSource& source, std::uint64_t start, std::size_t part_bytes)
    {
        const std::uint64_t size = source.size();
        if (size <= start || part_bytes == 0)
            return 0;
        return static_cast<std::size_t>((size - start + part_bytes - 1) / part_bytes);
    }

#ifdef KAVREL_FUZZING
    constexpr bool prepare_side_by_side = false;
#else
    constexpr bool prepare_side_by_side = true;
#endif

} // namespace

PreparedParts::PreparedParts(
    const ByteSource& source, std::uint64_t start, std::size_t part_bytes, const Plan& plan)
    : source_(source)
    , start_(start)
    , part_bytes_(part_bytes)
    , part_count_(count_parts(source, start, part_bytes))
    , plan_(plan)
    , claimed_(part_count_, 0)
    , ready_(part_count_, 0)
    , boundaries_(part_count_, not_found_yet)
    , parts_(part_count_)
    , tools_(plan)
{
    // A fuzzer wants the same path for the same input, and no thread start per input.
    if (part_count_ < 2 || !prepare_side_by_side)
        return;
    try {
        worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // Without a second thread the caller's prepares every part.
    }
}

PreparedParts::~PreparedParts()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

std::uint64_t PreparedParts::boundary(std::size_t part)
{
    if (part == 0)
        return start_;
    {
        const std::lock_guard lock(mutex_);
        if (boundaries_[part] != not_found_yet)
            return boundaries_[part];
    }
    const std::uint64_t found = find_boundary(part);
    const std::lock_guard lock(mutex_);
    // Both threads may have looked; the value noted first holds, should the file have changed.
    if (boundaries_[part] == not_found_yet)
        boundaries_[part] = found;
    return boundaries_[part];
}

// Where part (from 1) starts: just after the first line feed from its nominal offset on;
// no_boundary when there is none within a record's reach.
std::uint64_t PreparedParts::find_boundary(std::size_t part) const
{
    // The byte before the nominal offset counts, so that a line ending right there starts it.
    const std::uint64_t from = start_ + std::uint64_t(part) * part_bytes_ - 1;
    char piece[4096];
    for (std::uint64_t at = from; at < from + boundary_search;) {
        int error_number = 0;
        const std::size_t count = source_.read_at(piece, sizeof piece, at, error_number);
        if (count == 0)
            return no_boundary;
        if (const void* found = std::memchr(piece, '\n', count))
            return at + static_cast<std::uint64_t>(static_cast<const char*>(found) - piece) + 1;
        at += count;
    }
    return no_boundary;
}

std::unique_ptr<PreparedPart> PreparedParts::spare_part()
{
    {
        const std::lock_guard lock(mutex_);
        if (!spares_.empty()) {
            auto spare = std::move(spares_.back());
            spares_.pop_back();
            PreparedPart& part = *spare;
            part.tally = {};
            part.rows.clear();
            part.text.clear();
            part.last_date.clear();
            part.problem.reset();
            part.resume_at.reset();
            part.last = false;
            return spare;
        }
    }
    auto part = std::make_unique<PreparedPart>();
    // Room for rows of 128 bytes and more at once: growing by doubling would touch fresh memory
    // several times over. A file smaller than a part needs no more than its own size.
    const std::uint64_t left = source_.size() > start_ ? source_.size() - start_ : 0;
    const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(part_bytes_, left));
    part->rows.reserve(bytes / 128 + 1);
    part->text.reserve(bytes);
    return part;
}

std::unique_ptr<PreparedPart> PreparedParts::prepare(std::size_t part, Tools& tools)
{
    auto prepared = spare_part();
    const std::uint64_t begin = boundary(part);
    if (begin == no_boundary) {
        // Never handed out: the part before leaves its rows to a reader.
        prepared->last = true;
        return prepared;
    }
    const bool final = part + 1 == part_count_;
    const std::uint64_t end = final ? no_boundary : boundary(part + 1);
    // Without a start of the next part, the rows from the nominal one on are left to a reader.
    const std::uint64_t limit
        = end != no_boundary ? end : start_ + std::uint64_t(part + 1) * part_bytes_;
    OffsetSource input(source_, begin, limit);
    if (tools.reader)
        tools.reader->restart(input, begin);
    else
        tools.reader.emplace(input, plan_.columns, begin);
    ExportRowReader& reader = *tools.reader;
    ExportRow& row = tools.row;
    RowPreparer& preparer = tools.preparer;
    BookedRow booked;
    RowProblem problem;
    for (;;) {
        // Checked before reading on, so that a part ending at its limit reads nothing beyond.
        if (!final && reader.stop_offset() >= limit) {
            if (reader.stop_offset() != end)
                prepared->resume_at = reader.stop_offset();
            return prepared;
        }
        if (!reader.next(row, false))
            break;
        // Empty records skipped, the row may lie beyond the limit.
        if (!final && row.offset >= limit) {
            if (row.offset != end)
                prepared->resume_at = row.offset;
            return prepared;
        }
        prepared->last_date.assign(row[ExportValue::date]);
        prepared->last_offset = row.offset;
        switch (preparer.prepare(reader, row, prepared->tally, prepared->text, booked, problem)) {
        case RowPreparer::Outcome::booked:
            prepared->rows.push_back(booked);
            break;
        case RowPreparer::Outcome::skipped:
            break;
        case RowPreparer::Outcome::problem:
            prepared->problem = problem;
            prepared->problem_offset = row.offset;
            prepared->problem_text.assign(row[problem.value]);
            prepared->last = true;
            return prepared;
        }
    }
    if (reader.stop() == ReadStop::end)
        prepared->last = true;
    else
        prepared->resume_at = reader.stop_offset(); // a reader meets the same refusal or failure
    return prepared;
}

void PreparedParts::work()
{
    Tools tools(plan_);
    for (;;) {
        std::size_t part = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] {
                return stopping_ || next_claim_ >= part_count_
                    || next_claim_ < next_handed_ + parts_ahead;
            });
            if (stopping_ || next_claim_ >= part_count_)
                return;
            part = next_claim_++;
            claimed_[part] = 1;
        }
        std::unique_ptr<PreparedPart> prepared;
        try {
            prepared = prepare(part, tools);
        } catch (...) {
            prepared.reset(); // the caller's thread prepares it again and meets what failed
        }
        {
            const std::lock_guard lock(mutex_);
            parts_[part] = std::move(prepared);
            ready_[part] = 1;
        }
        changed_.notify_all();
    }
}

const PreparedPart* PreparedParts::next()
{
    std::unique_lock lock(mutex_);
    if (handed_)
        spares_.push_back(std::move(handed_));
    if (next_handed_ >= part_count_)
        return nullptr;
    const std::size_t part = next_handed_;
    // While the other thread prepares this part, this one prepares the next ones.
    while (claimed_[part] && !ready_[part]) {
        if (next_claim_ < part_count_ && next_claim_ <= part + parts_ahead) {
            const std::size_t ahead = next_claim_++;
            claimed_[ahead] = 1;
            lock.unlock();
            auto prepared = prepare(ahead, tools_);
            lock.lock();
            parts_[ahead] = std::move(prepared);
            ready_[ahead] = 1;
            continue;
        }
        changed_.wait(lock);
    }
    if (!claimed_[part]) {
        claimed_[part] = 1;
        next_claim_ = part + 1;
    } else {
        handed_ = std::move(parts_[part]);
    }
    ++next_handed_;
    lock.unlock();
    changed_.notify_all();
    if (!handed_)
        handed_ = prepare(part, tools_);
    return handed_.get();
}

} // namespace kavrel
