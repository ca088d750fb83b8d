#include "reference/ascending.h"

#include "io/atomic_file.h"
#include "mt940/statement_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include "io/windows_files.h"
#include <climits>
#include <io.h>
#endif

namespace kavrel {

namespace {

    constexpr std::size_t window_size = 4 << 20;
    // Long lines reach the output in pieces of this size, so no line is ever held whole.
    constexpr std::size_t copy_piece = 1 << 20;
    constexpr std::uint64_t no_offset = static_cast<std::uint64_t>(-1);
    // How far one search for a line end looks at a time.
    constexpr std::size_t search_step = 4096;

#ifdef _WIN32
    // The C runtime of Windows has neither of these two.
    const void* memrchr(const void* bytes, int value, std::size_t size)
    {
        const auto* first = static_cast<const unsigned char*>(bytes);
        for (std::size_t at = size; at > 0; --at)
            if (first[at - 1] == static_cast<unsigned char>(value))
                return first + at - 1;
        return nullptr;
    }

    ssize_t pread(int descriptor, char* destination, std::size_t size, off_t offset)
    {
        if (_lseeki64(descriptor, offset, SEEK_SET) < 0)
            return -1;
        return _read(descriptor, destination,
            static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX)));
    }
#endif

    // Reads a file at any offset through one cached window, so that walking a statement
    // backwards costs one read per window rather than one per line.
    class FileWindow {
    public:
        FileWindow(int descriptor, std::uint64_t size)
            : descriptor_(descriptor)
            , size_(size)
        {
        }
        std::uint64_t size() const { return size_; }
        bool failed() const { return failed_; }

        // The bytes [offset, offset + length), length at most window_size, clamped to the file;
        // valid until the next call. Walking backwards, a new window ends where the bytes end.
        std::string_view bytes(
            std::uint64_t offset, std::size_t length, bool walking_backwards = false)
        {
            offset = std::min(offset, size_);
            length = static_cast<std::size_t>(
                std::min<std::uint64_t>(std::min(length, window_size), size_ - offset));
            if (offset < window_start_ || offset + length > window_start_ + window_.size()) {
                std::uint64_t start = offset;
                if (walking_backwards)
                    start = offset + length > window_size ? offset + length - window_size : 0;
                load(start);
            }
            if (offset < window_start_ || offset - window_start_ > window_.size())
                return {}; // the load failed
            return std::string_view(window_).substr(
                static_cast<std::size_t>(offset - window_start_), length);
        }

        // The byte at offset, which lies inside the file; a read failure gives a zero byte.
        char byte_at(std::uint64_t offset)
        {
            const std::string_view byte = bytes(offset, 1, true);
            return byte.empty() ? '\0' : byte[0];
        }

        // The cached bytes from offset on (a new window when offset lies outside); empty at the
        // end.
        std::string_view from(std::uint64_t offset)
        {
            if (offset >= size_)
                return {};
            if (offset < window_start_ || offset >= window_start_ + window_.size())
                load(offset);
            if (offset < window_start_ || offset >= window_start_ + window_.size())
                return {}; // the load failed
            return std::string_view(window_).substr(
                static_cast<std::size_t>(offset - window_start_));
        }

        // Where the last CR before offset lies, or no_offset when there is none.
        std::uint64_t last_cr_before(std::uint64_t offset)
        {
            while (offset > 0 && !failed_) {
                // The cached bytes before offset, else a window that ends there.
                std::string_view piece;
                if (offset > window_start_ && offset <= window_start_ + window_.size())
                    piece = std::string_view(window_).substr(
                        0, static_cast<std::size_t>(offset - window_start_));
                else
                    piece = bytes(offset - std::min<std::uint64_t>(offset, window_size),
                        static_cast<std::size_t>(std::min<std::uint64_t>(offset, window_size)),
                        true);
                // Short steps: lines are short, and a search over all of a long piece for
                // every line would cost as much as the piece under the sanitizers.
                piece = piece.substr(piece.size() - std::min(piece.size(), search_step));
                if (const void* cr = memrchr(piece.data(), '\r', piece.size()))
                    return offset - piece.size()
                        + static_cast<std::uint64_t>(static_cast<const char*>(cr) - piece.data());
                offset -= piece.size();
            }
            return no_offset;
        }

    private:
        void load(std::uint64_t start)
        {
            window_start_ = start;
            window_.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(window_size, size_ - start)));
            std::size_t done = 0;
            while (done < window_.size()) {
                const ssize_t count = pread(descriptor_, window_.data() + done,
                    window_.size() - done, static_cast<off_t>(start + done));
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0) {
                    failed_ = true;
                    window_.resize(done);
                    return;
                }
                done += static_cast<std::size_t>(count);
            }
        }

        int descriptor_;
        std::uint64_t size_;
        std::uint64_t window_start_ = 0;
        std::string window_;
        bool failed_ = false;
    };

    // Where one line of the file starts, and where the next one starts (its line end lies between).
    struct LineSpan {
        std::uint64_t start;
        std::uint64_t next;
    };

    // Finds line after line from an offset: CR LF or a lone CR ends a line (a lone LF belongs to
    // the text, as entries may hold one), and the last line needs no line end.
    class LineScanner {
    public:
        LineScanner(FileWindow& file, std::uint64_t offset)
            : file_(file)
            , offset_(offset)
        {
        }
        bool at_end() const { return offset_ >= file_.size(); }
        LineSpan next()
        {
            const std::uint64_t start = offset_;
            for (;;) {
                const std::string_view piece = file_.from(offset_);
                if (piece.empty()) {
                    offset_ = file_.size();
                    return { start, offset_ };
                }
                const std::size_t searched = std::min(piece.size(), search_step);
                const void* cr = std::memchr(piece.data(), '\r', searched);
                if (!cr) {
                    offset_ += searched;
                    continue;
                }
                offset_
                    += static_cast<std::uint64_t>(static_cast<const char*>(cr) - piece.data()) + 1;
                const std::string_view after = file_.bytes(offset_, 1);
                if (!after.empty() && after[0] == '\n')
                    ++offset_;
                return { start, offset_ };
            }
        }

    private:
        FileWindow& file_;
        std::uint64_t offset_;
    };

    // The start of the line before the one that starts at offset, with LineScanner's line rule;
    // offset may also be the file's size, for its last line. Only the bytes back to that line's
    // start are read, so a statement is walked backwards without a list of its lines.
    std::uint64_t line_start_before(FileWindow& file, std::uint64_t offset)
    {
        // Where the line end before offset begins; the last line may have none.
        std::uint64_t line_end = offset;
        if (file.byte_at(offset - 1) == '\r')
            line_end = offset - 1;
        else if (offset >= 2 && file.byte_at(offset - 1) == '\n'
            && file.byte_at(offset - 2) == '\r')
            line_end = offset - 2;
        const std::uint64_t cr = file.last_cr_before(line_end);
        if (cr == no_offset)
            return 0;
        return cr + 1 < file.size() && file.byte_at(cr + 1) == '\n' ? cr + 2 : cr + 1;
    }

    bool starts_statement(FileWindow& file, std::uint64_t line_start)
    {
        return file.bytes(line_start, 4, true) == ":20:";
    }

    // Writes a line's text (without its line end) and CR LF.
    void write_line(
        FileWindow& file, const LineSpan& span, BufferedWriter& out, bool walking_backwards)
    {
        std::uint64_t text_end = span.next;
        if (text_end - span.start >= 2 && file.byte_at(text_end - 1) == '\n'
            && file.byte_at(text_end - 2) == '\r')
            text_end -= 2;
        else if (text_end > span.start && file.byte_at(text_end - 1) == '\r')
            text_end -= 1;
        for (std::uint64_t at = span.start; at < text_end;) {
            const std::string_view piece = file.bytes(at,
                static_cast<std::size_t>(std::min<std::uint64_t>(copy_piece, text_end - at)),
                walking_backwards);
            if (piece.empty())
                break; // a read failure, which the caller reports
            out.append(piece);
            at += piece.size();
        }
        out.append("\r\n");
    }

    Status rewrite_ascending(FileWindow& file, ByteSink& output)
    {
        BufferedWriter out(output);
        const std::uint64_t last_start
            = file.size() == 0 ? 0 : line_start_before(file, file.size());
        if (last_start == 0) {
            // One line at most (a conversion that found no record): the file stays as it is.
            for (std::uint64_t offset = 0; offset < file.size(); offset += copy_piece)
                out.append(file.bytes(offset, copy_piece));
            out.flush();
            return Done {};
        }

        // Line numbers below count from 1. A statement block runs from its :20: line (c, never
        // line 1) to the line before the next block (end, its :62F: line); the last block ends
        // before the file's last line. Blocks are written last first: lines c .. c + 3 as they
        // are, the entry pairs from end - 2 down to c + 4 (each still :61: before :86:), then
        // line end. The blocks are found walking backwards, so only offsets are kept.
        out.line(first_line);
        std::uint64_t search_from = last_start; // the line where the search for c begins
        std::uint64_t after_end = last_start; // where line end + 1 starts
        bool last_block = true;
        for (;;) {
            std::uint64_t block_start = search_from;
            std::int64_t lines_searched = 0; // from c to the line where the search began
            while (block_start > 0 && !starts_statement(file, block_start)) {
                block_start = line_start_before(file, block_start);
                ++lines_searched;
            }
            if (block_start == 0 || file.failed())
                break;
            // end - c: the search of the last block began at the file's last line, the others at
            // the line before the next block.
            const std::int64_t end_after_c = last_block ? lines_searched - 1 : lines_searched;

            LineScanner scanner(file, block_start);
            for (int n = 0; n < 4 && !scanner.at_end(); ++n)
                write_line(file, scanner.next(), out, false);
            if (end_after_c >= 0) {
                const std::uint64_t end_start = line_start_before(file, after_end);
                std::uint64_t pair_next = end_start; // where the line after the pair starts
                for (std::int64_t k = end_after_c - 2; k >= 4; k -= 2) {
                    const std::uint64_t second = line_start_before(file, pair_next);
                    const std::uint64_t first = line_start_before(file, second);
                    write_line(file, { first, second }, out, true);
                    write_line(file, { second, pair_next }, out, true);
                    pair_next = first;
                }
                write_line(file, { end_start, after_end }, out, true);
            }
            after_end = block_start;
            search_from = line_start_before(file, block_start);
            last_block = false;
        }
        out.line(last_line);
        out.flush();
        if (file.failed())
            return IoError { IoError::Kind::read, {}, error_text(EIO) };
        return Done {};
    }

} // namespace

Status Ascending(const std::string& path, ByteSink& output)
{
    const RegularFile file = open_regular_file(path);
    if (file.descriptor < 0)
        return io_error(
            IoError::Kind::read, path, file.error_number != 0 ? file.error_number : EINVAL);
    Status result = Ascending(file.descriptor, output);
    ::close(file.descriptor);
    if (!result)
        return IoError { result.error().kind, path, result.error().reason };
    return result;
}

Status Ascending(int descriptor, ByteSink& output)
{
    struct stat status { };
    if (fstat(descriptor, &status) != 0)
        return IoError { IoError::Kind::read, {}, error_text(errno) };
    FileWindow file(descriptor, static_cast<std::uint64_t>(status.st_size));
    Status result = rewrite_ascending(file, output);
    if (result && file.failed())
        return IoError { IoError::Kind::read, {}, error_text(EIO) };
    return result;
}

Status Ascending(const std::string& path)
{
    struct stat status { };
#ifdef _WIN32
    if (_wstat64(wide_path(path).c_str(), &status) != 0)
#else
    if (stat(path.c_str(), &status) != 0)
#endif
        return Done {}; // nothing to order
    auto output = AtomicFile::create(path, AtomicFile::Durability::rebuildable);
    if (!output)
        return output.error();
    const Status ordered = Ascending(path, *output);
    if (!ordered)
        return ordered;
    return output->commit();
}

} // namespace kavrel
