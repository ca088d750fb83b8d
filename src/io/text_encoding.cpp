#include "io/text_encoding.h"

#include "io/temporary_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace kavrel {

namespace {

    constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
    constexpr const char* other_code_page = "an 8-bit code page other than Windows-1252";
    constexpr char32_t replacement = 0xFFFD;

    // Windows-1252 at 0x80 to 0x9F; the five bytes it leaves undefined as U+FFFD.
    constexpr std::array<char16_t, 32> windows_1252_high { 0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E,
        0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161,
        0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178 };

    bool starts_with(std::string_view text, std::string_view prefix)
    {
        return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
    }

    // The length of the valid UTF-8 sequence at text[at]; 0 when it is invalid, and also when
    // it is cut off by the end of text, which incomplete tells apart.
    std::size_t utf8_sequence(std::string_view text, std::size_t at, bool& incomplete)
    {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char lead = byte(at);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80)
            return 1;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return 0;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if (at + i >= text.size()) {
                incomplete = true;
                return 0;
            }
            const unsigned char next = byte(at + i);
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
                return 0;
        }
        return length;
    }

    // How many bytes at the end of bytes begin a UTF-8 sequence that they cut off; nullopt when
    // bytes are no UTF-8 before that.
    std::optional<std::size_t> utf8_cut_off(std::string_view bytes)
    {
        for (std::size_t at = 0; at < bytes.size();) {
            // Most bytes are ASCII: eight at a time.
            if (at + 8 <= bytes.size()) {
                std::uint64_t block = 0;
                std::memcpy(&block, bytes.data() + at, 8);
                if ((block & 0x8080808080808080ULL) == 0) {
                    at += 8;
                    continue;
                }
            }
            bool incomplete = false;
            const std::size_t length = utf8_sequence(bytes, at, incomplete);
            if (length == 0)
                return incomplete ? std::optional<std::size_t>(bytes.size() - at) : std::nullopt;
            at += length;
        }
        return 0;
    }

    // Whether start is UTF-8, a sequence cut off at its end included unless it is the whole file.
    bool valid_utf8(std::string_view start, bool whole)
    {
        const std::optional<std::size_t> cut = utf8_cut_off(start);
        return cut && (*cut == 0 || !whole);
    }

    // Fills buffer from source as far as it goes; the bytes read.
    std::size_t read_up_to(ByteSource& source, std::string& buffer)
    {
        std::size_t filled = 0;
        while (filled < buffer.size())
            if (const std::size_t count
                = source.read(buffer.data() + filled, buffer.size() - filled))
                filled += count;
            else
                break;
        return filled;
    }

    bool has_windows_1252_gap(std::string_view start)
    {
        return start.find_first_of(std::string_view("\x81\x8D\x8F\x90\x9D", 5))
            != std::string_view::npos;
    }

    // Whether a file whose start was UTF-8 goes on in UTF-8, as far as text_sample_bytes in all;
    // gap says whether the bytes read use one that Windows-1252 leaves out.
    bool rest_is_utf8(ByteSource& file, std::string_view start, bool& gap)
    {
        std::string carried(start.substr(start.size() - utf8_cut_off(start).value_or(0)));
        std::string chunk(text_start_bytes, '\0');
        for (std::size_t seen = start.size(); seen < text_sample_bytes;) {
            const std::size_t count = read_up_to(file, chunk);
            const std::string piece = carried + chunk.substr(0, count);
            gap = gap || has_windows_1252_gap(piece);
            const std::optional<std::size_t> cut = utf8_cut_off(piece);
            const bool ended = count < chunk.size();
            if (!cut || (ended && *cut > 0))
                return false;
            if (ended)
                return true;
            carried = piece.substr(piece.size() - *cut);
            seen += count;
        }
        return true;
    }

    // Zero bytes at odd (little-endian) or even (big-endian) places of the first units: UTF-16
    // text of Latin letters saved without a byte-order mark.
    std::optional<TextEncoding> unmarked_utf16(std::string_view start)
    {
        if (start.size() < 4)
            return std::nullopt;
        const std::size_t units = std::min<std::size_t>(start.size() / 2, 64);
        std::size_t zero_odd = 0;
        std::size_t zero_even = 0;
        for (std::size_t i = 0; i < units; ++i) {
            zero_even += start[2 * i] == 0;
            zero_odd += start[2 * i + 1] == 0;
        }
        if (zero_odd == units && zero_even == 0)
            return TextEncoding::utf16_le;
        if (zero_even == units && zero_odd == 0)
            return TextEncoding::utf16_be;
        return std::nullopt;
    }

    // The encoding a byte-order mark or the shape of the first bytes names, when it is one
    // that is not read.
    std::string unread_encoding(std::string_view start)
    {
        if (starts_with(start, std::string_view("\xFF\xFE\0\0", 4)))
            return "UTF-32 (little-endian)";
        if (starts_with(start, std::string_view("\0\0\xFE\xFF", 4)))
            return "UTF-32 (big-endian)";
        if (starts_with(start, "+/v"))
            return "UTF-7";
        if (starts_with(start, "\x84\x31\x95\x33"))
            return "GB 18030";
        if (start.size() >= 8 && start[0] != 0 && start[1] == 0 && start[2] == 0 && start[3] == 0
            && start[5] == 0 && start[6] == 0 && start[7] == 0)
            return "UTF-32 (little-endian)";
        if (start.size() >= 8 && start[0] == 0 && start[1] == 0 && start[2] == 0 && start[3] != 0
            && start[4] == 0 && start[5] == 0 && start[6] == 0)
            return "UTF-32 (big-endian)";
        return {};
    }

} // namespace

TextForm text_form(std::string_view start, bool whole)
{
    TextForm form;
    form.unread = unread_encoding(start);
    if (!form.unread.empty())
        return form;
    if (starts_with(start, "\xFF\xFE"))
        form.encoding = TextEncoding::utf16_le;
    else if (starts_with(start, "\xFE\xFF"))
        form.encoding = TextEncoding::utf16_be;
    else if (const auto utf16 = unmarked_utf16(start))
        form.encoding = *utf16;
    else if (start.find('\0') != std::string_view::npos)
        // No text of an 8-bit encoding holds zero bytes: binary data is read as it is, and its
        // first row fails its test.
        return form;
    else if (!valid_utf8(start, whole)) {
        // Code pages other than Windows-1252 use its gaps for letters of their own.
        if (has_windows_1252_gap(start)) {
            form.unread = other_code_page;
            return form;
        }
        form.encoding = TextEncoding::windows_1252;
    }
    // The first line, decoded, says how fields are separated.
    TextForm plain = form;
    plain.tab_separated = false;
    TextDecoder decoder(plain);
    std::string first;
    decoder.feed(start.substr(0, std::min<std::size_t>(start.size(), 64 << 10)), first);
    const std::string_view line = std::string_view(first).substr(0, first.find_first_of("\r\n"));
    form.tab_separated
        = line.find('\t') != std::string_view::npos && line.find(',') == std::string_view::npos;
    return form;
}

void TextDecoder::feed(std::string_view bytes, std::string& out)
{
    if (!tab_separated_) {
        decode(bytes, out);
        return;
    }
    decoded_.clear();
    decode(bytes, decoded_);
    for (const char c : decoded_)
        put_field_text(c, out);
}

void TextDecoder::finish(std::string& out)
{
    std::string rest;
    if (carrying_ || high_surrogate_ != 0)
        put(replacement, rest);
    carrying_ = false;
    high_surrogate_ = 0;
    if (!tab_separated_) {
        out += rest;
        return;
    }
    for (const char c : rest)
        put_field_text(c, out);
    if (bom_bytes_ < utf8_bom.size())
        end_mark(out);
    switch (field_) {
    case Field::line_start:
        break;
    case Field::field_start:
        out += "\"\"";
        break;
    case Field::plain:
    case Field::quoted:
    case Field::quote_in_quoted:
        out += '"';
        break;
    }
    field_ = Field::line_start;
}

void TextDecoder::decode(std::string_view bytes, std::string& out)
{
    switch (encoding_) {
    case TextEncoding::utf8:
        out += bytes;
        return;
    case TextEncoding::windows_1252:
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80)
                out += c;
            else if (byte < 0xA0)
                put(windows_1252_high[byte - 0x80], out);
            else
                put(byte, out);
        }
        return;
    case TextEncoding::utf16_le:
    case TextEncoding::utf16_be:
        break;
    }
    const bool little = encoding_ == TextEncoding::utf16_le;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!carrying_) {
            carried_ = byte;
            carrying_ = true;
            continue;
        }
        carrying_ = false;
        const auto unit
            = static_cast<char16_t>(little ? carried_ | byte << 8 : carried_ << 8 | byte);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (high_surrogate_ != 0)
                put(replacement, out);
            high_surrogate_ = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (high_surrogate_ == 0) {
                put(replacement, out);
                continue;
            }
            put(0x10000 + ((char32_t(high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00), out);
            high_surrogate_ = 0;
            continue;
        }
        if (high_surrogate_ != 0) {
            put(replacement, out);
            high_surrogate_ = 0;
        }
        put(unit, out);
    }
}

void TextDecoder::put(char32_t code_point, std::string& out)
{
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (code_point < 0x80) {
        out += byte(code_point);
    } else if (code_point < 0x800) {
        out += byte(0xC0 | code_point >> 6);
        out += byte(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += byte(0xE0 | code_point >> 12);
        out += byte(0x80 | (code_point >> 6 & 0x3F));
        out += byte(0x80 | (code_point & 0x3F));
    } else {
        out += byte(0xF0 | code_point >> 18);
        out += byte(0x80 | (code_point >> 12 & 0x3F));
        out += byte(0x80 | (code_point >> 6 & 0x3F));
        out += byte(0x80 | (code_point & 0x3F));
    }
}

void TextDecoder::end_mark(std::string& out)
{
    // Bytes that began like the mark but were none are text of the first field.
    const std::size_t matched = bom_bytes_;
    bom_bytes_ = utf8_bom.size();
    for (std::size_t i = 0; i < matched; ++i)
        put_field_text(utf8_bom[i], out);
}

bool TextDecoder::took_mark_byte(char c, std::string& out)
{
    if (bom_bytes_ >= utf8_bom.size())
        return false;
    // The mark stays in front of the header, outside its first field's quotes.
    if (c == utf8_bom[bom_bytes_]) {
        if (++bom_bytes_ == utf8_bom.size())
            out += utf8_bom;
        return true;
    }
    end_mark(out);
    return false;
}

void TextDecoder::put_field_text(char c, std::string& out)
{
    // A tab-separated field may be quoted as in CSV; every field comes out quoted, so that
    // commas inside it stay in it.
    if (took_mark_byte(c, out))
        return;
    const bool line_end = c == '\r' || c == '\n';
    switch (field_) {
    case Field::line_start:
    case Field::field_start:
        if (c == '\t') {
            out += "\"\",";
            field_ = Field::field_start;
        } else if (line_end) {
            if (field_ == Field::field_start)
                out += "\"\"";
            out += c;
            field_ = Field::line_start;
        } else if (c == '"') {
            out += '"';
            field_ = Field::quoted;
        } else {
            out += '"';
            out += c;
            field_ = Field::plain;
        }
        return;
    case Field::quote_in_quoted:
        if (c == '"') {
            out += "\"\"";
            field_ = Field::quoted;
            return;
        }
        // The quotes closed: what follows up to the separator belongs to the field too.
        field_ = Field::plain;
        [[fallthrough]];
    case Field::plain:
        if (c == '\t') {
            out += "\",";
            field_ = Field::field_start;
        } else if (line_end) {
            out += '"';
            out += c;
            field_ = Field::line_start;
        } else if (c == '"') {
            out += "\"\"";
        } else {
            out += c;
        }
        return;
    case Field::quoted:
        if (c == '"')
            field_ = Field::quote_in_quoted;
        else
            out += c;
        return;
    }
}

std::size_t SharedTextSource::read(char* destination, std::size_t size)
{
    int unused = 0;
    const std::size_t count = read_at(destination, size, position_, unused);
    position_ += count;
    return count;
}

std::size_t SharedTextSource::read_at(
    char* destination, std::size_t size, std::uint64_t offset, int&) const
{
    if (offset >= text_->size())
        return 0;
    const std::size_t count = std::min<std::uint64_t>(size, text_->size() - offset);
    std::memcpy(destination, text_->data() + offset, count);
    return count;
}

namespace {

    // A rewritten text too large to hold, in a temporary file that goes with the last reader.
    struct SpilledText {
        explicit SpilledText(std::FILE* opened)
            : file(opened)
        {
        }
        ~SpilledText() { std::fclose(file); }
        SpilledText(const SpilledText&) = delete;
        SpilledText& operator=(const SpilledText&) = delete;
        std::FILE* file;
        std::uint64_t size = 0;
    };

#ifndef _WIN32
    class SpilledTextSource final : public ByteSource {
    public:
        explicit SpilledTextSource(std::shared_ptr<const SpilledText> text)
            : text_(std::move(text))
        {
        }
        std::size_t read(char* destination, std::size_t size) override
        {
            const std::size_t count = read_at(destination, size, position_, error_number_);
            position_ += count;
            return count;
        }
        int error_number() const override { return error_number_; }
        bool reads_at_offsets() const override { return true; }
        std::size_t read_at(char* destination, std::size_t size, std::uint64_t offset,
            int& error_number) const override
        {
            if (offset >= text_->size)
                return 0;
            size = static_cast<std::size_t>(std::min<std::uint64_t>(size, text_->size - offset));
            for (;;) {
                const ssize_t count
                    = ::pread(fileno(text_->file), destination, size, static_cast<off_t>(offset));
                if (count >= 0)
                    return static_cast<std::size_t>(count);
                if (errno != EINTR) {
                    error_number = errno;
                    return 0;
                }
            }
        }
        std::uint64_t size() const override { return text_->size; }

    private:
        std::shared_ptr<const SpilledText> text_;
        std::uint64_t position_ = 0;
        int error_number_ = 0;
    };
#endif

    // Collects the rewritten text in memory, moving it to a temporary file once it outgrows
    // memory_limit (where sources can read a file at offsets).
    class DecodedText {
    public:
        explicit DecodedText(std::size_t memory_limit)
            : memory_limit_(memory_limit)
        {
        }
        std::string& text() { return text_; }

        // Call after each append to text(); false, with the errno, when the file cannot take it.
        bool settle(int& error_number)
        {
#ifdef _WIN32
            (void)error_number;
            return true;
#else
            if (text_.size() <= memory_limit_ && !spilled_)
                return true;
            const bool first = !spilled_;
            if (first) {
                std::FILE* const file = temporary_file();
                if (!file) {
                    error_number = errno;
                    return false;
                }
                spilled_ = std::make_shared<SpilledText>(file);
            }
            if (!text_.empty()
                && std::fwrite(text_.data(), 1, text_.size(), spilled_->file) != text_.size()) {
                error_number = errno;
                return false;
            }
            spilled_->size += text_.size();
            text_.clear();
            if (first) {
                // From here on the text passes through in pieces of about a read's size.
                text_.shrink_to_fit();
                text_.reserve(std::size_t(4) << 20);
            }
            return true;
#endif
        }

        // The source of the whole text, once everything is settled.
        std::unique_ptr<ByteSource> source() const
        {
#ifndef _WIN32
            if (spilled_)
                return std::make_unique<SpilledTextSource>(spilled_);
#endif
            return std::make_unique<SharedTextSource>(memory_);
        }

        // Ends the text: what is in memory stays there, a file is flushed.
        bool finish(int& error_number)
        {
            if (!settle(error_number))
                return false;
            if (spilled_ && std::fflush(spilled_->file) != 0) {
                error_number = errno;
                return false;
            }
            if (!spilled_)
                memory_ = std::make_shared<const std::string>(std::move(text_));
            return true;
        }

    private:
        std::size_t memory_limit_;
        std::string text_;
        std::shared_ptr<SpilledText> spilled_;
        std::shared_ptr<const std::string> memory_;
    };

    // How a file is read, from its start and, for a start in UTF-8, as far as
    // text_sample_bytes; an IoError that names an encoding that is not read, or says why the
    // file could not be read.
    Expected<TextForm> file_form(FileSource& file, const std::string& path)
    {
        std::string start(text_start_bytes, '\0');
        start.resize(read_up_to(file, start));
        if (file.failed())
            return read_error(file);
        TextForm form = text_form(start, start.size() < text_start_bytes);
        if (form.unread.empty() && form.read_as_is() && start.size() == text_start_bytes) {
            // A start in UTF-8 is not enough: further on, a name in Windows-1252 would pass.
            bool gap = false;
            const bool utf8 = rest_is_utf8(file, start, gap);
            if (file.failed())
                return read_error(file);
            if (!utf8 && gap)
                form.unread = other_code_page;
            else if (!utf8)
                form.encoding = TextEncoding::windows_1252;
        }
        if (!form.unread.empty())
            return IoError { IoError::Kind::read, path, unread_encoding_reason(form.unread), 0,
                form.unread };
        return form;
    }

    // Where the last whole record of CSV text ends: past its last line end outside quotes.
    std::optional<std::size_t> whole_records_end(std::string_view text)
    {
        std::optional<std::size_t> end;
        bool quoted = false;
        for (std::size_t at = 0; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == '\n' || c == '\r'))
                end = at + 1;
        }
        return end;
    }

} // namespace

struct TextFileOpener::Found {
    // Copies of the opener on several threads look at the file once: the others wait for it.
    std::mutex looking;
    bool looked = false;
    std::optional<IoError> refusal;
    std::optional<DecodedText> decoded; // when the file is not read as it is
};

TextFileOpener::TextFileOpener(std::string path, std::size_t memory_limit)
    : path_(std::move(path))
    , memory_limit_(memory_limit)
    , found_(std::make_shared<Found>())
{
}

Expected<std::unique_ptr<ByteSource>> TextFileOpener::operator()() const
{
    auto file = FileSource::open(path_);
    if (!file)
        return file.error();
    const std::lock_guard lock(found_->looking);
    if (!found_->looked) {
        if (auto refused = look(*file)) {
            // A failed read is not kept: the next call tries again.
            if (refused->encoding.empty())
                return *refused;
            found_->refusal = std::move(refused);
        }
        found_->looked = true;
        // The look read part of this one: the caller starts at the beginning.
        if (!found_->refusal && !found_->decoded) {
            file = FileSource::open(path_);
            if (!file)
                return file.error();
        }
    }
    if (found_->refusal)
        return *found_->refusal;
    if (found_->decoded)
        return found_->decoded->source();
    return std::unique_ptr<ByteSource>(std::make_unique<FileSource>(std::move(*file)));
}

std::optional<IoError> TextFileOpener::look(FileSource& file) const
{
    Expected<TextForm> form = file_form(file, path_);
    if (!form)
        return form.error();
    if (form->read_as_is())
        return std::nullopt;

    // From the start again: the look went further.
    auto again = FileSource::open(path_);
    if (!again)
        return again.error();
    DecodedText decoded(memory_limit_);
    std::string& text = decoded.text();
    // UTF-16 of Latin letters halves; a little more for the quotes of tab-separated fields.
    const std::uint64_t expected
        = form->encoding == TextEncoding::utf16_le || form->encoding == TextEncoding::utf16_be
        ? again->size() / 2
        : again->size();
    // A read of 1 MiB rewrites into 4 MiB at most: room for one past the limit, so that the text
    // is never copied to grow.
    text.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(expected + expected / 8, memory_limit_) + (4 << 20)));
    TextDecoder decoder(*form);
    int error_number = 0;
    bool settled = true;
    std::string piece(std::size_t(1) << 20, '\0');
    while (settled)
        if (const std::size_t count = again->read(piece.data(), piece.size())) {
            decoder.feed(std::string_view(piece.data(), count), text);
            settled = decoded.settle(error_number);
        } else {
            break;
        }
    if (again->failed())
        return read_error(*again);
    decoder.finish(text);
    if (!settled || !decoded.finish(error_number))
        return io_error(IoError::Kind::read, path_, error_number);
    found_->decoded.emplace(std::move(decoded));
    return std::nullopt;
}

Expected<std::string> text_file_start(const std::string& path, std::size_t bytes)
{
    auto file = FileSource::open(path);
    if (!file)
        return file.error();
    const Expected<TextForm> form = file_form(*file, path);
    if (!form)
        return form.error();
    auto again = FileSource::open(path);
    if (!again)
        return again.error();
    std::string start(bytes, '\0');
    start.resize(read_up_to(*again, start));
    if (again->failed())
        return read_error(*again);
    const bool whole = start.size() < bytes;
    std::string text;
    if (form->read_as_is()) {
        text = std::move(start);
    } else {
        TextDecoder decoder(*form);
        decoder.feed(start, text);
        if (whole)
            decoder.finish(text);
    }
    // A record cut off would read as a short one; one longer than the start stays whole.
    if (!whole)
        if (const std::optional<std::size_t> end = whole_records_end(text))
            text.resize(*end);
    return text;
}

std::string unread_encoding_reason(std::string_view encoding)
{
    return "it is written in " + std::string(encoding)
        + ", which Kavrel does not read; save it as CSV (UTF-8)";
}

} // namespace kavrel
