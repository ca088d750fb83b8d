#pragma once

#include "io/result.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kavrel {

// A forward-only supply of bytes: a file or, in tests, a string.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills up to size bytes; 0 means the end. A read failure also gives 0 and sets failed().
    virtual std::size_t read(char* destination, std::size_t size) = 0;
    virtual bool failed() const { return false; }
};

class StringSource final : public ByteSource {
public:
    explicit StringSource(std::string text)
        : text_(std::move(text))
    {
    }
    std::size_t read(char* destination, std::size_t size) override;

private:
    std::string text_;
    std::size_t position_ = 0;
};

// Reads a regular file; directories, FIFOs, devices and sockets are refused when opening, without
// waiting for a FIFO's writer.
class FileSource final : public ByteSource {
public:
    // Opens path for reading; an IoError of kind open_input when that is not possible or path is
    // no regular file (its reason then says what it is).
    static Expected<std::unique_ptr<FileSource>> open(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t read(char* destination, std::size_t size) override;
    bool failed() const override { return failed_; }

private:
    explicit FileSource(int descriptor)
        : descriptor_(descriptor)
    {
    }
    int descriptor_;
    bool failed_ = false;
};

// A destination for bytes. Writes are buffered by the caller; a failed write is remembered.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual bool failed() const { return false; }
};

class StringSink final : public ByteSink {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Collects small writes into large ones; every line the system writes goes through it.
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

// The system's wording for errno.
std::string error_text(int error_number);

} // namespace kavrel
