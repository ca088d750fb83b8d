#pragma once

#include "io/byte_stream.h"
#include "io/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kavrel {

// How the bytes of a text file stand for its characters.
enum class TextEncoding { utf8, utf16_le, utf16_be, windows_1252 };

// What the start of a file shows about how to read it.
struct TextForm {
    TextEncoding encoding = TextEncoding::utf8;
    // Its first line separates fields by tabs and holds no comma, as a spreadsheet's "Unicode
    // text" does.
    bool tab_separated = false;
    // The name of the encoding when it is one that is not read, e.g. "UTF-32 (little-endian)".
    std::string unread;

    // UTF-8 CSV is read as it is; anything else is rewritten into it first.
    bool read_as_is() const { return encoding == TextEncoding::utf8 && !tab_separated; }
};

// How much of a file text_form is given, and how far a file is looked at for bytes that are no
// UTF-8 before it is read as UTF-8.
inline constexpr std::size_t text_start_bytes = std::size_t(64) << 10;
inline constexpr std::size_t text_sample_bytes = std::size_t(1) << 20;

// The form of a file from its first bytes; whole says that start is the whole file. Without a
// byte-order mark, bytes that are no UTF-8 are taken for Windows-1252.
TextForm text_form(std::string_view start, bool whole);

// Rewrites text of a form as UTF-8 CSV, piece by piece: a byte-order mark becomes the UTF-8
// one, tab-separated records become comma-separated ones with every field quoted, and what
// does not decode becomes U+FFFD.
class TextDecoder {
public:
    explicit TextDecoder(const TextForm& form)
        : encoding_(form.encoding)
        , tab_separated_(form.tab_separated)
    {
    }
    // Appends the rewriting of the next bytes to out.
    void feed(std::string_view bytes, std::string& out);
    // Appends what the last bytes left open.
    void finish(std::string& out);

private:
    void decode(std::string_view bytes, std::string& out);
    void put(char32_t code_point, std::string& out);
    void put_field_text(char c, std::string& out);
    void end_mark(std::string& out);
    // Whether c belongs to the byte-order mark at the start; once it cannot, the bytes that
    // began like it go out as text.
    bool took_mark_byte(char c, std::string& out);

    enum class Field { line_start, field_start, plain, quoted, quote_in_quoted };
    TextEncoding encoding_;
    bool tab_separated_;
    Field field_ = Field::line_start;
    std::size_t bom_bytes_ = 0; // of the UTF-8 mark at the start, all three once past it
    unsigned char carried_ = 0; // the first byte of a UTF-16 unit split between pieces
    bool carrying_ = false;
    char16_t high_surrogate_ = 0;
    std::string decoded_;
};

// A text held in memory once and read by every source made from it, from any thread.
class SharedTextSource final : public ByteSource {
public:
    explicit SharedTextSource(std::shared_ptr<const std::string> text)
        : text_(std::move(text))
    {
    }
    std::size_t read(char* destination, std::size_t size) override;
    bool reads_at_offsets() const override { return true; }
    std::size_t read_at(char* destination, std::size_t size, std::uint64_t offset,
        int& error_number) const override;
    std::uint64_t size() const override { return text_->size(); }

private:
    std::shared_ptr<const std::string> text_;
    std::size_t position_ = 0;
};

// Rewritten text beyond this goes to a temporary file rather than memory (not on Windows, whose
// files are not read at offsets here).
inline constexpr std::size_t decoded_memory_limit = std::size_t(16) << 20;

// Opens a text file as UTF-8 CSV for each pass over it. A UTF-8 CSV file is read from the file
// each time; one in another form is rewritten at the first call, into memory or past
// memory_limit into a temporary file, and read from there by every later call, copies of the
// opener included, on any thread. An encoding that is not read gives an IoError of kind read
// that names it.
class TextFileOpener {
public:
    explicit TextFileOpener(std::string path, std::size_t memory_limit = decoded_memory_limit);
    Expected<std::unique_ptr<ByteSource>> operator()() const;

private:
    struct Found;
    // Finds the file's form, and rewrites it where needed; the error that stops it.
    std::optional<IoError> look(FileSource& file) const;
    std::string path_;
    std::size_t memory_limit_;
    std::shared_ptr<Found> found_;
};

// How much of a file's start text_file_start reads by default: the header and a thousand rows
// or more.
inline constexpr std::size_t text_recognition_bytes = std::size_t(1) << 20;

// The whole records at the start of a text file as UTF-8 CSV, rewritten from at most bytes of
// it: enough to tell what the file is without rewriting all of it. The whole text when the file
// is shorter; the errors of TextFileOpener.
Expected<std::string> text_file_start(
    const std::string& path, std::size_t bytes = text_recognition_bytes);

// The reason an IoError gives for a file in the encoding named.
std::string unread_encoding_reason(std::string_view encoding);

} // namespace kavrel
