#include "io/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavrel {

namespace {

    // The permissions a newly created file would get: mkstemp's 0600 would hide the result
    // from the user's other programs.
    mode_t default_file_mode()
    {
        const mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }

} // namespace

AtomicFile::AtomicFile(
    std::string target, std::string temporary, int descriptor, Durability durability)
    : target_(std::move(target))
    , temporary_(std::move(temporary))
    , descriptor_(descriptor)
    , durability_(durability)
{
}

Expected<std::unique_ptr<AtomicFile>> AtomicFile::create(
    const std::string& target, Durability durability)
{
    if (target.empty())
        return IoError { IoError::Kind::create_output, target, error_text(ENOENT) };
    struct stat status { };
    const bool exists = stat(target.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        return IoError { IoError::Kind::create_output, target, error_text(EISDIR) };
    // Renaming would replace a file its owner made read-only; writing it in place would fail.
    if (exists && access(target.c_str(), W_OK) != 0)
        return IoError { IoError::Kind::create_output, target, error_text(errno) };
    std::string temporary = target + ".tmp-XXXXXX";
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return IoError { IoError::Kind::create_output, target, error_text(errno) };
    // A replaced file keeps its permissions.
    fchmod(descriptor, exists ? static_cast<mode_t>(status.st_mode & 07777) : default_file_mode());
    return std::unique_ptr<AtomicFile>(
        new AtomicFile(target, std::move(temporary), descriptor, durability));
}

AtomicFile::~AtomicFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    if (!committed_)
        ::unlink(temporary_.c_str());
}

void AtomicFile::write(std::string_view bytes)
{
    while (!bytes.empty() && error_number_ == 0) {
        const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno != EINTR)
                error_number_ = errno;
            continue;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

Status AtomicFile::commit()
{
    if (error_number_ == 0 && durability_ == Durability::synced && fdatasync(descriptor_) != 0)
        error_number_ = errno;
    if (::close(descriptor_) != 0 && error_number_ == 0)
        error_number_ = errno;
    descriptor_ = -1;
    if (error_number_ != 0)
        return IoError { IoError::Kind::write, target_, error_text(error_number_) };
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        return IoError { IoError::Kind::create_output, target_, error_text(errno) };
    committed_ = true;
    return Done {};
}

Status write_file_atomically(const std::string& target, std::string_view bytes)
{
    auto file = AtomicFile::create(target);
    if (!file)
        return file.error();
    (*file)->write(bytes);
    return (*file)->commit();
}

} // namespace kavrel
