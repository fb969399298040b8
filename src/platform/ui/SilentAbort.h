#pragma once

#include <exception>

namespace ui {

// Ends the current action without a word: the event guard swallows it and shows nothing.
// An input check shows its own warning first, then throws this.
class SilentAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Shorthand for the input checks: `ui::abortSilently();`
[[noreturn]] inline void abortSilently()
{
    throw SilentAbort();
}

} // namespace ui
