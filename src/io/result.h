#pragma once

#include <string>
#include <utility>
#include <variant>

namespace kavrel {

// What went wrong with a file, and which one: each front end turns it into a message.
struct IoError {
    // temporary: a file of the temporary folder (path) could not be made or written.
    enum class Kind { open_input, create_output, read, write, same_file, temporary };
    Kind kind;
    std::string path;
    std::string reason; // the system's own wording, e.g. "No such file or directory"
    // errno where the system gave one (on Windows the nearest errno); 0 where reason is the io
    // layer's own ("Not a regular file (a FIFO)") or there is none (same_file).
    int error_number = 0;
    // The encoding a file is written in where that is why it cannot be read (reason says so).
    std::string encoding {};
};

// The system's wording for errno.
std::string error_text(int error_number);

// An IoError for a failed system call: the reason is the system's text for error_number.
IoError io_error(IoError::Kind kind, std::string path, int error_number);

// A value or an IoError; the core reports expected failures this way instead of throwing.
template <class T> class [[nodiscard]] Expected {
public:
    Expected(T value)
        : state_(std::move(value))
    {
    }
    Expected(IoError error)
        : state_(std::move(error))
    {
    }
    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const IoError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, IoError> state_;
};

// Success carries nothing.
struct Done { };
using Status = Expected<Done>;

} // namespace kavrel
