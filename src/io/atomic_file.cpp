#include "io/atomic_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#ifdef _WIN32
#include "io/windows_files.h"
#include <io.h>
#include <mutex>
#include <windows.h>
#else
#include <linux/magic.h>
#include <pthread.h>
#include <sys/vfs.h>
#endif

namespace kavrel {

namespace {

#ifndef _WIN32
    constexpr std::array<int, 3> cleanup_signals { SIGINT, SIGTERM, SIGHUP };
#endif

    // The temporary files a signal must remove: a fixed table of pointers, because a signal
    // handler may neither allocate nor lock. Only the destructor removes a ninth file at once.
    std::array<std::atomic<const char*>, 8> pending_temporaries {};
    static_assert(std::atomic<const char*>::is_always_lock_free);

    void note_temporary(const char* path)
    {
        for (auto& slot : pending_temporaries) {
            const char* empty = nullptr;
            if (slot.compare_exchange_strong(empty, path))
                return;
        }
    }

    void forget_temporary(const char* path)
    {
        for (auto& slot : pending_temporaries) {
            const char* noted = path;
            if (slot.compare_exchange_strong(noted, nullptr))
                return;
        }
    }

#ifdef _WIN32

    // Console events run their handler on a thread of its own while the program goes on: the
    // lock keeps a temporary file from being made, renamed or freed while the handler removes it.
    // Recursive: moving a new AtomicFile out of create takes it again.
    std::recursive_mutex temporaries_lock;

    // Keeps the console handler away while the table of temporary files changes.
    class TemporariesHeld {
    public:
        TemporariesHeld()
            : held_(temporaries_lock)
        {
        }

    private:
        std::lock_guard<std::recursive_mutex> held_;
    };

    BOOL WINAPI remove_temporaries_at_console_event(DWORD event)
    {
        if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
            // Never unlocked: returning FALSE lets the system's own handler end the process.
            temporaries_lock.lock();
            for (auto& slot : pending_temporaries)
                if (const char* path = slot.load())
                    _wunlink(wide_path(path).c_str());
        }
        return FALSE;
    }

    // "dir\" of "dir\name" or "dir/name", "C:" of "C:name", "" of "name".
    std::string folder_part(const std::string& path)
    {
        const std::size_t end = path.find_last_of("/\\:");
        return end == std::string::npos ? std::string() : path.substr(0, end + 1);
    }

    // A fresh name for the temporary file beside the one named name, short enough for the
    // folder (255 UTF-16 units a name) however long name is.
    std::string temporary_name(const std::string& folder, const std::string& name, unsigned attempt)
    {
        constexpr std::size_t name_max = 255;
        constexpr std::size_t suffix_length = 7; // as mkstemp's ".XXXXXX"
        const std::wstring wide = utf16_from_utf8(name);
        std::size_t kept = std::min(wide.size(), name_max - 1 - suffix_length);
        // Cutting between the halves of a surrogate pair would leave a name Windows refuses.
        if (kept > 0 && kept < wide.size() && IS_LOW_SURROGATE(wide[kept]))
            --kept;
        char suffix[suffix_length + 1];
        std::snprintf(suffix, sizeof suffix, ".%06lx", fresh_number(attempt) & 0xFFFFFF);
        return folder + "." + utf8_from_utf16(wide.substr(0, kept)) + suffix;
    }

    int write_some(int descriptor, std::string_view bytes)
    {
        return _write(descriptor, bytes.data(),
            static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), INT_MAX)));
    }

    // 0, or the errno value of a failed flush to the disk.
    int sync_to_disk(int descriptor)
    {
        return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)))
            ? 0
            : errno_from_windows_error(GetLastError());
    }

    int close_file(int descriptor) { return _close(descriptor); }

    // Puts the file at temporary in target's place: ReplaceFileW keeps the target's attributes,
    // security and creation time; a target that is not there is moved to. 0, or the errno value.
    int move_into_place(const std::string& temporary, const std::string& target)
    {
        const std::wstring from = wide_path(temporary);
        const std::wstring to = wide_path(target);
        DWORD error = ERROR_FILE_NOT_FOUND;
        if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
            if (ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                    nullptr, nullptr))
                return 0;
            error = GetLastError();
        }
        // Also when the target went away since it was looked at.
        if (error == ERROR_FILE_NOT_FOUND) {
            if (MoveFileExW(
                    from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return 0;
            error = GetLastError();
        }
        return errno_from_windows_error(error);
    }

#else

    void remove_temporaries_and_end(int signal_number)
    {
        for (auto& slot : pending_temporaries)
            if (const char* path = slot.load())
                ::unlink(path);
        // Installed with SA_RESETHAND: the signal raised again ends the process once the handler
        // returns, with the status the shell expects.
        ::raise(signal_number);
    }

    // Holds the cleanup signals back while a temporary file is made and noted, so that a signal
    // cannot fall between the two and leave the file unnoted.
    class CleanupSignalsHeld {
    public:
        CleanupSignalsHeld()
        {
            sigset_t held;
            sigemptyset(&held);
            for (const int signal_number : cleanup_signals)
                sigaddset(&held, signal_number);
            pthread_sigmask(SIG_BLOCK, &held, &previous_);
        }
        ~CleanupSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
        CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
        CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

    private:
        sigset_t previous_;
    };

    using TemporariesHeld = CleanupSignalsHeld;

    ssize_t write_some(int descriptor, std::string_view bytes)
    {
        return ::write(descriptor, bytes.data(), bytes.size());
    }

    // 0, or the errno value of a failed flush to the disk.
    int sync_to_disk(int descriptor) { return fdatasync(descriptor) != 0 ? errno : 0; }

    int close_file(int descriptor) { return ::close(descriptor); }

    // Puts the file at temporary in target's place. 0, or the errno value.
    int move_into_place(const std::string& temporary, const std::string& target)
    {
        return std::rename(temporary.c_str(), target.c_str()) != 0 ? errno : 0;
    }

    // The permissions a newly created file would get: mkstemp's 0600 would hide the result
    // from the user's other programs.
    mode_t default_file_mode()
    {
        const mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }

    // "dir/" of "dir/name", "" of "name".
    std::string folder_part(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }

    std::string folder_or_here(const std::string& path)
    {
        const std::string folder = folder_part(path);
        return folder.empty() ? std::string(".") : folder;
    }

    // A name for the temporary file beside the one named name: short enough for the folder
    // however long name is, and hidden from listings.
    std::string temporary_name(const std::string& folder, const std::string& name)
    {
        constexpr std::string_view pattern = ".XXXXXX";
        const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
        const std::size_t name_max = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
        std::size_t kept = std::min(name.size(), name_max - 1 - pattern.size());
        // Cutting inside a UTF-8 character would leave bytes no file browser shows.
        while (kept > 0 && kept < name.size()
            && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
            --kept;
        return folder + "." + name.substr(0, kept) + std::string(pattern);
    }

    // Where the bytes of a target go once its links are followed.
    struct Destination {
        std::string path;
        bool exists = false;
        struct stat status { };
        int descriptor = -1; // a descriptor of this process that a /proc link names, duplicated
    };

    // A link in /proc names an open file rather than a path: /dev/stdout leads to one.
    bool in_proc(const std::string& path)
    {
        struct statfs folder { };
        return statfs(folder_or_here(path).c_str(), &folder) == 0
            && folder.f_type == PROC_SUPER_MAGIC;
    }

    // The descriptor a /proc/self/fd/N link names, duplicated; -1 for any other /proc link.
    int own_descriptor(const std::string& link)
    {
        const std::string own = "/proc/" + std::to_string(getpid()) + "/fd";
        char* folder = realpath(folder_or_here(link).c_str(), nullptr);
        const bool in_own_folder = folder && own == folder;
        std::free(folder);
        const std::string number = link.substr(folder_part(link).size());
        if (!in_own_folder || number.empty()
            || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
            return -1;
        return fcntl(std::stoi(number), F_DUPFD_CLOEXEC, 0);
    }

    Expected<Destination> find_destination(const std::string& target)
    {
        // As many links as the kernel itself follows in one path.
        constexpr int max_links = 40;
        const auto failure = [&target](int error_number) {
            return io_error(IoError::Kind::create_output, target, error_number);
        };
        Destination found;
        found.path = target;
        for (int links = 0;; ++links) {
            if (lstat(found.path.c_str(), &found.status) != 0) {
                if (errno == ENOENT)
                    return found; // a new file, or the target of a dangling link
                return failure(errno);
            }
            if (!S_ISLNK(found.status.st_mode)) {
                found.exists = true;
                return found;
            }
            if (links == max_links)
                return failure(ELOOP);
            if (in_proc(found.path)) {
                found.descriptor = own_descriptor(found.path);
                if (found.descriptor < 0)
                    found.descriptor = ::open(found.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
                if (found.descriptor < 0 || fstat(found.descriptor, &found.status) != 0) {
                    const int error_number = errno;
                    if (found.descriptor >= 0)
                        ::close(found.descriptor);
                    return failure(error_number);
                }
                found.exists = true;
                return found;
            }
            std::string text(PATH_MAX, '\0');
            const ssize_t length = readlink(found.path.c_str(), text.data(), text.size());
            if (length < 0)
                return failure(errno);
            text.resize(static_cast<std::size_t>(length));
            found.path = text.starts_with('/') ? text : folder_part(found.path) + text;
        }
    }

#endif

} // namespace

AtomicFile::AtomicFile(std::string target, std::string replaced, std::string temporary,
    int descriptor, Durability durability)
    : target_(std::move(target))
    , replaced_(std::move(replaced))
    , temporary_(std::move(temporary))
    , descriptor_(descriptor)
    , durability_(durability)
{
    // The caller holds the signals (or the lock) since making the file, so none falls between.
    if (!temporary_.empty())
        note_temporary(temporary_.c_str());
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_))
    , replaced_(std::move(other.replaced_))
    , descriptor_(std::exchange(other.descriptor_, -1))
    , durability_(other.durability_)
    , error_number_(other.error_number_)
    , committed_(other.committed_)
{
    take_temporary(other.temporary_);
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept
{
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        replaced_ = std::move(other.replaced_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        durability_ = other.durability_;
        error_number_ = other.error_number_;
        committed_ = other.committed_;
        take_temporary(other.temporary_);
    }
    return *this;
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::take_temporary(std::string& other_temporary)
{
    // The signal table holds the name by address, which moving a short name changes.
    const TemporariesHeld held;
    const bool noted = !committed_ && !other_temporary.empty();
    if (noted)
        forget_temporary(other_temporary.c_str());
    temporary_ = std::move(other_temporary);
    other_temporary.clear();
    if (noted)
        note_temporary(temporary_.c_str());
}

#ifdef _WIN32

Expected<AtomicFile> AtomicFile::create(const std::string& target, Durability durability)
{
    const auto failure = [&target](int error_number) {
        return io_error(IoError::Kind::create_output, target, error_number);
    };
    if (target.empty())
        return failure(ENOENT);
    const std::wstring wide_target = wide_path(target);
    // Opening with no access at all tells what is there (links followed) without disturbing it.
    const HANDLE existing = CreateFileW(wide_target.c_str(), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing == INVALID_HANDLE_VALUE) {
        if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND)
            return failure(errno_from_windows_error(error));
    } else {
        const DWORD type = GetFileType(existing);
        BY_HANDLE_FILE_INFORMATION information {};
        const bool described
            = type != FILE_TYPE_DISK || GetFileInformationByHandle(existing, &information);
        const DWORD error = GetLastError();
        CloseHandle(existing);
        if (!described)
            return failure(errno_from_windows_error(error));
        // NUL, CON or a named pipe: no file can be renamed over it, so it is written through.
        if (type != FILE_TYPE_DISK) {
            const int descriptor
                = _wopen(wide_target.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
            if (descriptor < 0)
                return failure(errno);
            return AtomicFile(target, {}, {}, descriptor, durability);
        }
        if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            return failure(EISDIR);
        // ReplaceFileW would refuse it too, but only once the whole output is written.
        if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            return failure(EACCES);
    }

    const std::string folder = folder_part(target);
    for (unsigned attempt = 0;; ++attempt) {
        std::string temporary = temporary_name(folder, target.substr(folder.size()), attempt);
        const TemporariesHeld held;
        // Binary: the C runtime would otherwise write CR LF for every LF of the statements.
        const int descriptor = _wopen(wide_path(temporary).c_str(),
            _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (descriptor < 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            return failure(errno);
        }
        return AtomicFile(target, target, std::move(temporary), descriptor, durability);
    }
}

void AtomicFile::discard()
{
    if (descriptor_ >= 0)
        _close(descriptor_);
    descriptor_ = -1;
    if (!committed_ && !temporary_.empty()) {
        const TemporariesHeld held;
        _wunlink(wide_path(temporary_).c_str());
        forget_temporary(temporary_.c_str());
    }
    temporary_.clear();
}

#else

Expected<AtomicFile> AtomicFile::create(const std::string& target, Durability durability)
{
    const auto failure = [&target](int error_number) {
        return io_error(IoError::Kind::create_output, target, error_number);
    };
    if (target.empty())
        return failure(ENOENT);
    auto found = find_destination(target);
    if (!found)
        return found.error();
    Destination& destination = *found;
    const mode_t type = destination.status.st_mode & S_IFMT;
    if (destination.descriptor >= 0)
        return AtomicFile(target, {}, {}, destination.descriptor, durability);
    if (destination.exists && type == S_IFDIR)
        return failure(EISDIR);
    // A FIFO or a device is written through: renaming a regular file over it would destroy the
    // node the user meant, and truncating is meaningless for it.
    if (destination.exists && type != S_IFREG) {
        const int descriptor = ::open(destination.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0)
            return failure(errno);
        struct stat opened { };
        if (fstat(descriptor, &opened) != 0) {
            const int error_number = errno;
            ::close(descriptor);
            return failure(error_number);
        }
        if (!S_ISREG(opened.st_mode))
            return AtomicFile(target, {}, {}, descriptor, durability);
        // Swapped for a regular file since it was looked at: replace that one as any other.
        ::close(descriptor);
        destination.status = opened;
    }
    // Renaming would replace a file its owner made read-only; writing it in place would fail.
    if (destination.exists && access(destination.path.c_str(), W_OK) != 0)
        return failure(errno);

    const std::string folder = folder_part(destination.path);
    std::string temporary = temporary_name(folder, destination.path.substr(folder.size()));
    const CleanupSignalsHeld held;
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return failure(errno);
    AtomicFile file(target, destination.path, std::move(temporary), descriptor, durability);
    if (destination.exists) {
        const struct stat& status = destination.status;
        // A replaced file keeps its owner and group where this process may give them away; a
        // user who may not still gets the file, as when writing it anew.
        if (fchown(descriptor, status.st_uid, status.st_gid) != 0) {
            [[maybe_unused]] const int group_only
                = fchown(descriptor, static_cast<uid_t>(-1), status.st_gid);
        }
        // Its permissions too, but never set-user-ID, set-group-ID or sticky: the output is no
        // program, and the bits would now belong to whoever replaced it.
        fchmod(descriptor, status.st_mode & 0777);
    } else {
        fchmod(descriptor, default_file_mode());
    }
    return file;
}

void AtomicFile::discard()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    if (!committed_ && !temporary_.empty()) {
        ::unlink(temporary_.c_str());
        forget_temporary(temporary_.c_str());
    }
    temporary_.clear();
}

#endif

void AtomicFile::write(std::string_view bytes)
{
    while (!bytes.empty() && error_number_ == 0) {
        const auto count = write_some(descriptor_, bytes);
        if (count < 0) {
            if (errno != EINTR)
                error_number_ = errno;
            continue;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

bool AtomicFile::append_from_file([[maybe_unused]] int descriptor,
    [[maybe_unused]] std::uint64_t offset, [[maybe_unused]] std::uint64_t size)
{
#ifdef __linux__
    auto from = static_cast<loff_t>(offset);
    bool appended = false;
    while (size > 0 && error_number_ == 0) {
        const ssize_t count = copy_file_range(descriptor, &from, descriptor_, nullptr, size, 0);
        if (count > 0) {
            size -= static_cast<std::uint64_t>(count);
            appended = true;
        } else if (count == 0) {
            error_number_ = EIO; // the file ends before what it was said to hold
        } else if (errno != EINTR) {
            // Files on different kinds of file systems, or a target that is no regular file.
            if (!appended
                && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP
                    || errno == EBADF))
                return false;
            error_number_ = errno;
        }
    }
    return true;
#else
    return false;
#endif
}

Status AtomicFile::commit()
{
    const bool written_through = temporary_.empty();
    if (error_number_ == 0 && durability_ == Durability::synced && !written_through)
        error_number_ = sync_to_disk(descriptor_);
    if (close_file(descriptor_) != 0 && error_number_ == 0)
        error_number_ = errno;
    descriptor_ = -1;
    if (error_number_ != 0)
        return io_error(IoError::Kind::write, target_, error_number_);
    if (!written_through) {
        const TemporariesHeld held;
        if (const int error_number = move_into_place(temporary_, replaced_); error_number != 0)
            return io_error(IoError::Kind::create_output, target_, error_number);
        forget_temporary(temporary_.c_str());
    }
    committed_ = true;
    return Done {};
}

Status write_file_atomically(const std::string& target, std::string_view bytes)
{
    auto file = AtomicFile::create(target);
    if (!file)
        return file.error();
    file->write(bytes);
    return file->commit();
}

#ifdef _WIN32

void remove_temporary_files_on_signals()
{
    SetConsoleCtrlHandler(remove_temporaries_at_console_event, TRUE);
}

#else

void remove_temporary_files_on_signals()
{
    for (const int signal_number : cleanup_signals) {
        struct sigaction current { };
        // An ignored signal stays ignored: nohup, and background jobs of a shell, rely on that.
        if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action { };
        action.sa_handler = remove_temporaries_and_end;
        sigemptyset(&action.sa_mask);
        for (const int held : cleanup_signals)
            sigaddset(&action.sa_mask, held);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal_number, &action, nullptr);
    }
}

#endif

} // namespace kavrel
