#pragma once

#include "io/byte_stream.h"
#include "io/result.h"

#include <string>

namespace kavrel {

// Writes a file in full or not at all: the bytes go to a temporary file beside the target,
// which commit() renames over the target. Without a successful commit the temporary file is
// removed and the target keeps what it held before. A symbolic link is followed and its final
// target replaced, the link kept (not on Windows). A target that exists but is no regular file (a
// FIFO, a device, a link to an open descriptor such as /dev/stdout; on Windows NUL, CON or a named
// pipe) is written straight through instead: what was written before a failure has gone out.
class AtomicFile final : public ByteSink {
public:
    // Whether commit() also waits until the bytes are on the disk. Files that can be made again
    // from their input skip the wait, which costs more than writing them.
    enum class Durability { synced, rebuildable };

    // Creates the temporary file beside target (or opens a target that is no regular file); an
    // IoError of kind create_output when that fails.
    static Expected<AtomicFile> create(
        const std::string& target, Durability durability = Durability::synced);
    ~AtomicFile() override;
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;

    void write(std::string_view bytes) override;
    bool append_from_file(int descriptor, std::uint64_t offset, std::uint64_t size) override;
    bool failed() const override { return error_number_ != 0; }
    // Path of the temporary file, readable while the file is not yet committed; empty when the
    // target is written through.
    const std::string& temporary_path() const { return temporary_; }
    // Makes the written bytes the target's content; an IoError of kind write with the errno of
    // the first failed write (a full disk: ENOSPC) leaves the target as it was.
    Status commit();

private:
    AtomicFile(std::string target, std::string replaced, std::string temporary, int descriptor,
        Durability durability);
    // Closes the file and removes an uncommitted temporary file.
    void discard();
    // Takes over another file's temporary name, keeping the signal table's note of it current.
    void take_temporary(std::string& other_temporary);
    std::string target_; // as given, for messages
    std::string replaced_; // the regular file the rename replaces (links followed)
    std::string temporary_;
    int descriptor_;
    Durability durability_;
    int error_number_ = 0;
    bool committed_ = false;
};

// Replaces target with bytes, atomically.
Status write_file_atomically(const std::string& target, std::string_view bytes);

// Makes SIGINT, SIGTERM and SIGHUP (those not ignored) remove the temporary files of the
// AtomicFiles not yet committed before the signal ends the process as it would have; on Windows
// Ctrl-C, Ctrl-Break and closing the console window.
void remove_temporary_files_on_signals();

} // namespace kavrel
