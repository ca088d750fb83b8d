#include "mt940/ascending.h"

#include "io/atomic_file.h"
#include "mt940/statement_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kavrel {

namespace {

    constexpr std::size_t window_size = 4 << 20;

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

        // The bytes [offset, offset + length), clamped to the file; valid until the next call.
        std::string_view bytes(
            std::uint64_t offset, std::size_t length, bool walking_backwards = false)
        {
            offset = std::min(offset, size_);
            length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
            if (offset >= window_start_ && offset + length <= window_start_ + window_.size())
                return std::string_view(window_).substr(
                    static_cast<std::size_t>(offset - window_start_), length);
            if (length > window_size) {
                large_.resize(length);
                load(offset, large_);
                return large_;
            }
            std::uint64_t start = offset;
            if (walking_backwards)
                start = offset + length > window_size ? offset + length - window_size : 0;
            window_start_ = start;
            window_.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(window_size, size_ - start)));
            load(start, window_);
            return std::string_view(window_).substr(
                static_cast<std::size_t>(offset - window_start_), length);
        }

        // The cached bytes from offset on (a new window when offset lies outside); empty at the
        // end.
        std::string_view from(std::uint64_t offset)
        {
            if (offset >= size_)
                return {};
            if (offset < window_start_ || offset >= window_start_ + window_.size()) {
                window_start_ = offset;
                window_.resize(
                    static_cast<std::size_t>(std::min<std::uint64_t>(window_size, size_ - offset)));
                load(offset, window_);
            }
            return std::string_view(window_).substr(
                static_cast<std::size_t>(offset - window_start_));
        }

    private:
        void load(std::uint64_t offset, std::string& into)
        {
            std::size_t done = 0;
            while (done < into.size()) {
                const ssize_t count = pread(descriptor_, into.data() + done, into.size() - done,
                    static_cast<off_t>(offset + done));
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0) {
                    failed_ = true;
                    into.resize(done);
                    return;
                }
                done += static_cast<std::size_t>(count);
            }
        }

        int descriptor_;
        std::uint64_t size_;
        std::uint64_t window_start_ = 0;
        std::string window_;
        std::string large_;
        bool failed_ = false;
    };

    // Where one line of the file starts, and where the next one starts (its line end lies between).
    struct LineSpan {
        std::uint64_t start;
        std::uint64_t next;
    };

    // Finds line after line from an offset, with the line rule of read_line: CR LF or a lone CR
    // ends a line, and the last line needs no line end.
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
                const void* cr = std::memchr(piece.data(), '\r', piece.size());
                if (!cr) {
                    offset_ += piece.size();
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

    // The text of a line: its bytes without the line end.
    std::string_view line_text(
        FileWindow& file, const LineSpan& span, bool walking_backwards = false)
    {
        std::string_view bytes = file.bytes(
            span.start, static_cast<std::size_t>(span.next - span.start), walking_backwards);
        if (!bytes.empty() && bytes.back() == '\n' && bytes.size() >= 2
            && bytes[bytes.size() - 2] == '\r')
            bytes.remove_suffix(2);
        else if (!bytes.empty() && bytes.back() == '\r')
            bytes.remove_suffix(1);
        return bytes;
    }

    struct BlockStart {
        std::uint64_t line; // numbered from 1
        std::uint64_t offset;
    };

    Status order_ascending(FileWindow& file, ByteSink& output)
    {
        // First pass: the number of lines and where each statement block starts.
        std::vector<BlockStart> blocks;
        std::uint64_t line_count = 0;
        {
            LineScanner scanner(file, 0);
            while (!scanner.at_end()) {
                const LineSpan span = scanner.next();
                ++line_count;
                if (line_count >= 2 && file.bytes(span.start, 4) == ":20:")
                    blocks.push_back({ line_count, span.start });
            }
        }
        BufferedWriter out(output);
        if (line_count < 2) {
            // Nothing to reorder (a conversion that found no record): the file stays as it is.
            for (std::uint64_t offset = 0; offset < file.size(); offset += window_size)
                out.append(file.from(offset));
            out.flush();
            return Done {};
        }

        out.line(first_line);
        std::uint64_t end = line_count - 1; // the :62F: line of the last block
        std::vector<LineSpan> lines;
        for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
            const std::uint64_t c = block->line;
            // Lines c .. last of this block, as far as the file has them.
            const std::uint64_t last = std::min(line_count, std::max(end, c + 3));
            lines.clear();
            LineScanner scanner(file, block->offset);
            for (std::uint64_t n = c; n <= last && !scanner.at_end(); ++n)
                lines.push_back(scanner.next());
            const auto write_line = [&](std::uint64_t n) {
                if (n >= c && n - c < lines.size())
                    out.line(line_text(file, lines[n - c], true));
            };
            for (std::uint64_t n = c; n <= c + 3; ++n)
                write_line(n);
            // The entries in reverse, each pair still :61: before :86:.
            for (auto k = static_cast<std::int64_t>(end) - 2; k >= static_cast<std::int64_t>(c) + 4;
                 k -= 2) {
                write_line(static_cast<std::uint64_t>(k));
                write_line(static_cast<std::uint64_t>(k) + 1);
            }
            write_line(end);
            end = c - 1;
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
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return IoError { IoError::Kind::read, path, error_text(errno) };
    struct stat status { };
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return IoError { IoError::Kind::read, path, error_text(EINVAL) };
    }
    Status result = Ascending(descriptor, output);
    ::close(descriptor);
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
    Status result = order_ascending(file, output);
    if (result && file.failed())
        return IoError { IoError::Kind::read, {}, error_text(EIO) };
    return result;
}

Status Ascending(const std::string& path)
{
    struct stat status { };
    if (stat(path.c_str(), &status) != 0)
        return Done {}; // nothing to order
    auto output = AtomicFile::create(path, AtomicFile::Durability::rebuildable);
    if (!output)
        return output.error();
    const Status ordered = Ascending(path, **output);
    if (!ordered)
        return ordered;
    return (*output)->commit();
}

} // namespace kavrel
