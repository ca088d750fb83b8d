#include "io/byte_stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavrel {

std::size_t StringSource::read(char* destination, std::size_t size)
{
    const std::size_t count = std::min(size, text_.size() - position_);
    std::memcpy(destination, text_.data() + position_, count);
    position_ += count;
    return count;
}

Expected<std::unique_ptr<FileSource>> FileSource::open(const std::string& path)
{
    if (path.empty())
        return IoError { IoError::Kind::open_input, path, error_text(ENOENT) };
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return IoError { IoError::Kind::open_input, path, error_text(errno) };
    struct stat status { };
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error_number = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ::close(descriptor);
        return IoError { IoError::Kind::open_input, path, error_text(error_number) };
    }
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::unique_ptr<FileSource>(new FileSource(descriptor));
}

FileSource::~FileSource() { ::close(descriptor_); }

std::size_t FileSource::read(char* destination, std::size_t size)
{
    for (;;) {
        const ssize_t count = ::read(descriptor_, destination, size);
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
