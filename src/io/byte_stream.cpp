#include "io/byte_stream.h"

#include <cerrno>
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

std::size_t StringSource::read(char* destination, std::size_t size)
{
    const std::size_t count = std::min(size, text_.size() - position_);
    std::memcpy(destination, text_.data() + position_, count);
    position_ += count;
    return count;
}

namespace {

    // Why a node that is no regular file cannot be an export.
    std::string not_a_file(mode_t mode)
    {
        switch (mode & S_IFMT) {
        case S_IFDIR:
            return error_text(EISDIR);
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

Expected<std::unique_ptr<FileSource>> FileSource::open(const std::string& path)
{
    const auto failure = [&path](std::string reason) {
        return IoError { IoError::Kind::open_input, path, std::move(reason) };
    };
    if (path.empty())
        return failure(error_text(ENOENT));
#ifdef _WIN32
    const int descriptor = open_for_reading(path);
#else
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
#endif
    if (descriptor < 0)
        return failure(error_text(errno));
    const auto refused = [&](std::string reason) {
        ::close(descriptor);
        return failure(std::move(reason));
    };
    struct stat status { };
    if (fstat(descriptor, &status) != 0)
        return refused(error_text(errno));
    if (!S_ISREG(status.st_mode))
        return refused(not_a_file(status.st_mode));
#ifndef _WIN32
    // Reads of a regular file never wait anyway; the flag is cleared so that nothing relies on it.
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refused(error_text(errno));
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return std::unique_ptr<FileSource>(new FileSource(descriptor));
}

FileSource::~FileSource() { ::close(descriptor_); }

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
            failed_ = true;
            return 0;
        }
    }
}

std::string error_text(int error_number) { return std::strerror(error_number); }

} // namespace kavrel
