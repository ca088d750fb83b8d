#pragma once

#include "io/result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavrel {

// A forward-only supply of bytes: a file or, in tests, a string.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills up to size bytes; 0 means the end. A read failure also gives 0 and sets failed().
    virtual std::size_t read(char* destination, std::size_t size) = 0;
    virtual bool failed() const { return error_number() != 0; }
    // The errno of the failed read; 0 while none failed, or where a source keeps no errno.
    virtual int error_number() const { return 0; }
    // Whether read_at works: then parts of the source can be read side by side, from any thread.
    virtual bool reads_at_offsets() const { return false; }
    // Up to size bytes from offset on, leaving read()'s position alone; 0 at the end. A failure
    // also gives 0 and puts its errno into error_number.
    virtual std::size_t read_at(
        char* destination, std::size_t size, std::uint64_t offset, int& error_number) const;
    // The size in bytes when the source was opened, where reads_at_offsets().
    virtual std::uint64_t size() const { return 0; }
};

// Reads a source that reads_at_offsets() forward from an offset, on its own position. A read
// that would pass pause stops short there, so that a reader that needs nothing beyond it reads
// nothing beyond it; the next read goes on.
class OffsetSource final : public ByteSource {
public:
    OffsetSource(
        const ByteSource& source, std::uint64_t offset, std::uint64_t pause = ~std::uint64_t(0))
        : source_(source)
        , offset_(offset)
        , pause_(pause)
    {
    }
    std::size_t read(char* destination, std::size_t size) override
    {
        if (offset_ < pause_ && pause_ - offset_ < size)
            size = static_cast<std::size_t>(pause_ - offset_);
        const std::size_t count = source_.read_at(destination, size, offset_, error_number_);
        offset_ += count;
        return count;
    }
    int error_number() const override { return error_number_; }

private:
    const ByteSource& source_;
    std::uint64_t offset_;
    std::uint64_t pause_;
    int error_number_ = 0;
};

// The read error of a source that failed: its own errno, EIO where it keeps none.
IoError read_error(const ByteSource& source);

class StringSource final : public ByteSource {
public:
    explicit StringSource(std::string text)
        : text_(std::move(text))
    {
    }
    std::size_t read(char* destination, std::size_t size) override;
    bool reads_at_offsets() const override { return true; }
    std::size_t read_at(char* destination, std::size_t size, std::uint64_t offset,
        int& error_number) const override;
    std::uint64_t size() const override { return text_.size(); }

private:
    std::string text_;
    std::size_t position_ = 0;
};

// What opening a path for reading found: an open regular file, or why there is none.
struct RegularFile {
    int descriptor = -1; // open for blocking reads; -1 when refused
    std::uint64_t size = 0;
    int error_number = 0; // errno of the call that failed
    std::uint32_t file_type = 0; // S_IFMT bits of a node that is there but is no regular file
};

// Opens path for reading when it names a regular file, without waiting for a FIFO's writer: a
// node of another kind is closed again and its type given instead.
RegularFile open_regular_file(const std::string& path);

// Reads a regular file; directories, FIFOs, devices and sockets are refused when opening, without
// waiting for a FIFO's writer.
class FileSource final : public ByteSource {
public:
    // Opens path for reading; an IoError of kind open_input when that is not possible or path is
    // no regular file (its reason then says what it is).
    static Expected<FileSource> open(const std::string& path);
    ~FileSource() override;
    FileSource(FileSource&& other) noexcept;
    FileSource& operator=(FileSource&& other) noexcept;
    std::size_t read(char* destination, std::size_t size) override;
    int error_number() const override { return error_number_; }
#ifndef _WIN32
    bool reads_at_offsets() const override { return true; }
    std::size_t read_at(char* destination, std::size_t size, std::uint64_t offset,
        int& error_number) const override;
#endif
    std::uint64_t size() const override { return size_; }

private:
    FileSource(int descriptor, std::uint64_t size)
        : descriptor_(descriptor)
        , size_(size)
    {
    }
    int descriptor_;
    std::uint64_t size_;
    int error_number_ = 0;
};

// A destination for bytes. Writes are buffered by the caller (BufferedWriter, or a text of its
// own); a failed write is remembered.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual bool failed() const { return false; }
    // Appends size bytes of the open file descriptor from offset on, as write() would, without
    // passing them through memory; false where the sink cannot, and the caller writes them.
    virtual bool append_from_file(int, std::uint64_t, std::uint64_t) { return false; }
};

class StringSink final : public ByteSink {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Collects small writes into large ones, so that a sink sees few system calls.
class BufferedWriter {
public:
    explicit BufferedWriter(ByteSink& sink)
        : sink_(sink)
    {
    }
    ~BufferedWriter() { flush(); }
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;

    void append(std::string_view bytes)
    {
        if (bytes.size() >= capacity) {
            // A large piece goes out as it is, without a copy into the buffer.
            flush();
            sink_.write(bytes);
            return;
        }
        buffer_.append(bytes);
        if (buffer_.size() >= capacity)
            flush();
    }
    // Appends bytes followed by CR LF.
    void line(std::string_view bytes)
    {
        append(bytes);
        append("\r\n");
    }
    // Drops what was appended and not yet handed to the sink.
    void discard() { buffer_.clear(); }
    void flush()
    {
        if (!buffer_.empty()) {
            sink_.write(buffer_);
            buffer_.clear();
        }
    }

private:
    static constexpr std::size_t capacity = 1 << 20;
    ByteSink& sink_;
    std::string buffer_;
};

} // namespace kavrel
