/*
 * Supplies bytes from memory or from an open file, either in sequence through read or at a given
 * offset through read_at, which leaves the sequential position alone. open_regular_file reports
 * its outcome in a struct, which FileSource::open turns into an IoError or a FileSource that owns
 * the descriptor. A read that returns 0 may mean the end or a failure, and only the error number
 * tells the two apart.
 */
#include "io/byte_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#ifdef _WIN32
#include "io/windows_files.h"
#include <climits>
#include <io.h>
#endif

namespace kavrel {

std::size_t StringSource::read(char* destination, std::size_t size)
{
    // Capped at what is left: with 10 bytes, position 8 and size 4 this gives 2, and the next read
    // returns 0.
    const std::size_t count = std::min(size, text_.size() - position_);
    std::memcpy(destination, text_.data() + position_, count);
    position_ += count;
    return count;
}

// Fallback for sources that do not override it: ENOTSUP keeps the 0 from passing for the end of
// the data.
std::size_t ByteSource::read_at(char*, std::size_t, std::uint64_t, int& error_number) const
{
    error_number = ENOTSUP;
    return 0;
}

std::size_t StringSource::read_at(
    char* destination, std::size_t size, std::uint64_t offset, int&) const
{
    // Must come before the subtraction below, which is unsigned and would wrap to a huge count for
    // an offset past the end.
    if (offset >= text_.size())
        return 0;
    const std::size_t count = std::min<std::uint64_t>(size, text_.size() - offset);
    std::memcpy(destination, text_.data() + offset, count);
    return count;
}

namespace {

    // Why a node that is no regular file (nor a folder, which has an errno) cannot be an export.
    std::string not_a_file(std::uint32_t file_type)
    {
        switch (file_type & S_IFMT) {
        case S_IFIFO:
            return "Not a regular file (a FIFO)";
        case S_IFCHR:
            return "Not a regular file (a character device)";
        case S_IFBLK:
            return "Not a regular file (a block device)";
#ifdef S_IFSOCK
        case S_IFSOCK:
            return "Not a regular file (a socket)";
#endif
        default:
            return "Not a regular file";
        }
    }

} // namespace

// On success the caller owns the open descriptor. Otherwise either error_number holds an errno
// value or file_type tells what kind of node was found instead of a regular file.
RegularFile open_regular_file(const std::string& path)
{
    RegularFile file;
    if (path.empty()) {
        file.error_number = ENOENT;
        return file;
    }
#ifdef _WIN32
    const int descriptor = open_for_reading(path);
#else
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
#endif
    if (descriptor < 0) {
        file.error_number = errno;
        return file;
    }
    struct stat status { };
    if (fstat(descriptor, &status) != 0)
        file.error_number = errno;
    else if (!S_ISREG(status.st_mode))
        file.file_type = static_cast<std::uint32_t>(status.st_mode & S_IFMT);
#ifndef _WIN32
    // Reads of a regular file never wait anyway; the flag is cleared so that nothing relies on it.
    else if (const int flags = fcntl(descriptor, F_GETFL);
             flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
        file.error_number = errno;
#endif
    // Shared exit of the failed checks above; their errno is already stored, so close cannot
    // overwrite it.
    if (file.error_number != 0 || file.file_type != 0) {
        ::close(descriptor);
        return file;
    }
    file.descriptor = descriptor;
    file.size = static_cast<std::uint64_t>(status.st_size);
    return file;
}

// Falls back to EIO when the source has recorded no error number, so that the IoError never
// carries 0.
IoError read_error(const ByteSource& source)
{
    const int error_number = source.error_number();
    return io_error(IoError::Kind::read, {}, error_number != 0 ? error_number : EIO);
}

Expected<FileSource> FileSource::open(const std::string& path)
{
    const RegularFile file = open_regular_file(path);
    if (file.error_number != 0)
        return io_error(IoError::Kind::open_input, path, file.error_number);
    if (file.descriptor < 0) {
        if ((file.file_type & S_IFMT) == S_IFDIR)
            return io_error(IoError::Kind::open_input, path, EISDIR);
        return IoError { IoError::Kind::open_input, path, not_a_file(file.file_type) };
    }
#ifndef _WIN32
    // Length 0 means up to the end of the file. This is only a hint, so its result is not checked.
    posix_fadvise(file.descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return FileSource(file.descriptor, file.size);
}

FileSource::~FileSource()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

// Leaves -1 in the source, whose destructor then closes nothing.
FileSource::FileSource(FileSource&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1))
    , size_(other.size_)
    , error_number_(other.error_number_)
{
}

FileSource& FileSource::operator=(FileSource&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far would leak if it were overwritten unclosed.
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        size_ = other.size_;
        error_number_ = other.error_number_;
    }
    return *this;
}

// Calls interrupted by a signal are repeated. A count smaller than size is passed on as it is, and
// a failure returns 0 with its errno kept in error_number_.
std::size_t FileSource::read(char* destination, std::size_t size)
{
    for (;;) {
#ifdef _WIN32
        const int count = _read(descriptor_, destination,
            static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX)));
#else
        const ssize_t count = ::read(descriptor_, destination, size);
#endif
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR) {
            error_number_ = errno;
            return 0;
        }
    }
}

#ifndef _WIN32
// pread takes its own offset and does not move the position read uses. A failure goes to the
// caller's error_number, which is left untouched on success, and not to the member.
std::size_t FileSource::read_at(
    char* destination, std::size_t size, std::uint64_t offset, int& error_number) const
{
    for (;;) {
        const ssize_t count = ::pread(descriptor_, destination, size, static_cast<off_t>(offset));
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR) {
            error_number = errno;
            return 0;
        }
    }
}
#endif

} // namespace kavrel
