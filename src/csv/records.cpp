#include "csv/records.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(KAVREL_AVX2_FIELDS)
#include <immintrin.h>
#endif

namespace kavrel {

namespace {
    // Short inputs, as most tests and every fuzz run give, need no more than this.
    constexpr std::size_t first_read = std::size_t(64) << 10;
    // Long inputs are read in pieces this large once the source has filled a few smaller ones:
    // small enough that a piece is still in the processor's cache when it is parsed.
    constexpr std::size_t large_read = std::size_t(256) << 10;
    // A record within the limit ends, line end included, inside this many bytes from its start;
    // parsing never looks further, so neither the buffer nor the field list outgrows it.
    constexpr std::size_t record_window = max_record_bytes + 2;
    // Kept bytes stay below record_window and a read asks for at most as much as is kept or
    // large_read, so the buffer never needs more.
    constexpr std::size_t max_capacity = 2 * std::max(record_window, large_read);
}

namespace detail {

#if defined(KAVREL_AVX2_FIELDS)

    namespace {

        struct Avx2Classifier {
            [[gnu::target("avx2")]] static BlockMasks classify(const char* p)
            {
                const __m256i quote = _mm256_set1_epi8('"');
                const __m256i comma = _mm256_set1_epi8(',');
                const __m256i cr = _mm256_set1_epi8('\r');
                const __m256i lf = _mm256_set1_epi8('\n');
                BlockMasks masks;
                for (int part = 0; part < 2; ++part) {
                    const __m256i bytes
                        = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * part));
                    const auto quotes = static_cast<std::uint32_t>(
                        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, quote)));
                    const auto commas = static_cast<std::uint32_t>(
                        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, comma)));
                    const auto line_ends
                        = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(
                            _mm256_cmpeq_epi8(bytes, cr), _mm256_cmpeq_epi8(bytes, lf))));
                    masks.quote |= std::uint64_t(quotes) << (32 * part);
                    masks.comma |= std::uint64_t(commas) << (32 * part);
                    masks.line_end |= std::uint64_t(line_ends) << (32 * part);
                }
                return masks;
            }
            // A carry-less multiply by all ones gives the running parity in one instruction.
            [[gnu::target("pclmul")]] static std::uint64_t prefix_xor(std::uint64_t bits)
            {
                const __m128i product = _mm_clmulepi64_si128(
                    _mm_set_epi64x(0, static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
                return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
            }
            static std::size_t add_all(std::size_t* to, std::size_t block, std::uint64_t bits)
            {
                return RecordFields::add_all_unrolled(to, block, bits);
            }
        };

    } // namespace

    bool avx2_fields_supported()
    {
        static const bool supported = [] {
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")
                && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul");
        }();
        return supported;
    }

    [[gnu::target("avx2,bmi,popcnt,pclmul"), gnu::flatten]] std::size_t find_regular_fields_avx2(
        const char* data, std::size_t size, bool at_end, RecordFields& fields, std::size_t keep)
    {
        return scan_regular_fields<Avx2Classifier>(data, size, at_end, fields, keep);
    }

#endif

    std::size_t find_regular_fields(
        const char* data, std::size_t size, bool at_end, RecordFields& fields, std::size_t keep)
    {
#if defined(KAVREL_AVX2_FIELDS)
        if (avx2_fields_supported())
            return find_regular_fields_avx2(data, size, at_end, fields, keep);
#endif
        return find_regular_fields_baseline(data, size, at_end, fields, keep);
    }

} // namespace detail

RecordReader::RecordReader(ByteSource& source)
    : source_(&source)
    , read_size_(first_read)
{
}

RecordReader::RecordReader(ByteSource& source, std::uint64_t offset)
    : RecordReader(source)
{
    restart(source, offset);
}

void RecordReader::restart(ByteSource& source, std::uint64_t offset)
{
    source_ = &source;
    position_ = 0;
    size_ = 0;
    consumed_ = offset;
    exhausted_ = false;
    first_record_ = false;
    stop_ = ReadStop::none;
}

bool RecordReader::fill()
{
    if (exhausted_)
        return false;
    const std::size_t kept = size_ - position_;
    consumed_ += position_;
    // Read at least as much as is kept, so a long record is parsed again only a logarithmic
    // number of times.
    std::size_t wanted = std::max(read_size_, kept);
    // While the kept part is small, read what fits rather than grow: a larger buffer is only
    // needed for longer records or a source that fills whole reads.
    if (read_size_ <= capacity_ && capacity_ > 2 * kept)
        wanted = std::min(wanted, capacity_ - kept);
    if (kept + wanted > capacity_) {
        const std::size_t capacity = std::max(kept + wanted, std::min(2 * capacity_, max_capacity));
        auto larger = std::make_unique_for_overwrite<char[]>(capacity + readable_after_record);
        // Looked at, never used: set only so that no tool sees uninitialised memory read.
        std::memset(larger.get() + capacity, 0, readable_after_record);
        if (kept > 0)
            std::memcpy(larger.get(), buffer_.get() + position_, kept);
        buffer_ = std::move(larger);
        capacity_ = capacity;
    } else if (kept > 0) {
        std::memmove(buffer_.get(), buffer_.get() + position_, kept);
    }
    position_ = 0;
    size_ = kept;
    const std::size_t count = source_->read(buffer_.get() + size_, wanted);
    size_ += count;
    if (count == 0)
        exhausted_ = true;
    else if (count == wanted && read_size_ < large_read)
        read_size_ *= 2; // a source that fills whole reads has more to come
    return count > 0;
}

const detail::RecordFields* RecordReader::stop_at(ReadStop reason)
{
    stop_ = reason;
    // Nothing is read any more: a reader that stopped early holds no memory while the caller
    // goes on.
    consumed_ += position_;
    position_ = 0;
    size_ = 0;
    capacity_ = 0;
    buffer_.reset();
    fields_ = {};
    return nullptr;
}

const detail::RecordFields* RecordReader::next_fields()
{
    if (stop_ != ReadStop::none)
        return nullptr;
    for (;;) {
        if (position_ == size_)
            fill();
        if (source_->failed())
            return stop_at(ReadStop::read_error);
        if (position_ == size_)
            return stop_at(ReadStop::end);
        const char* const start = buffer_.get() + position_;
        const std::size_t available = size_ - position_;
        const std::size_t window = std::min(available, record_window);
        const bool at_end = exhausted_ && window == available;
        std::size_t taken = detail::find_regular_fields(start, window, at_end, fields_, keep_);
        if (taken == detail::irregular)
            taken = detail::find_fields(start, window, at_end, fields_);
        if (taken == detail::incomplete) {
            if (window == record_window)
                return stop_at(ReadStop::too_long);
            fill(); // once exhausted, the next parse takes the rest as the last record
            continue;
        }
        if (fields_.length > max_record_bytes)
            return stop_at(ReadStop::too_long);
        if (first_record_ && fields_.count > max_header_fields)
            return stop_at(ReadStop::too_many_fields);
        first_record_ = false;
        position_ += taken;
        return &fields_;
    }
}

std::optional<std::string_view> RecordReader::next_raw()
{
    const detail::RecordFields* fields = next_fields();
    if (!fields)
        return std::nullopt;
    return fields->record();
}

std::vector<std::string> split_fields(std::string_view record)
{
    // Counted first, so that a record of many short fields takes no spare room.
    std::size_t count = 0;
    std::size_t end_of_record = 0;
    detail::parse_record(record.data(), record.size(), true, end_of_record,
        [&](std::size_t, const detail::RawField&) { ++count; });
    std::vector<std::string> fields;
    fields.reserve(count);
    std::string scratch;
    for_each_field(
        record, scratch, [&](std::size_t, std::string_view field) { fields.emplace_back(field); });
    return fields;
}

bool record_cut_off(std::string_view tail, std::size_t header_fields)
{
    if (tail.empty() || tail.back() == '\n' || tail.back() == '\r')
        return false;
    std::size_t fields = 0;
    std::string_view last;
    std::size_t end_of_record = 0;
    detail::parse_record(tail.data(), tail.size(), true, end_of_record,
        [&](std::size_t, const detail::RawField& field) {
            ++fields;
            last = field.raw;
        });
    // Each quote that closes a field or stands for a quote in it comes with a partner.
    const bool open_quote = !last.empty() && last.front() == '"'
        && std::count(last.begin(), last.end(), '"') % 2 == 1;
    return open_quote || fields < header_fields;
}

} // namespace kavrel
