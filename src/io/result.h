#pragma once

#include <string>
#include <utility>
#include <variant>

namespace kavrel {

// What went wrong with a file, and which one: each front end turns it into a message.
struct IoError {
    enum class Kind { open_input, create_output, read, write, same_file };
    Kind kind;
    std::string path;
    std::string reason; // the system's own wording, e.g. "No such file or directory"
};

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
