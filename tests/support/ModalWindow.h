#pragma once

#include <functional>

class QWidget;

namespace testsupport {

// Drives a modal window so that a failing step fails the test instead of leaving it waiting for a
// window nobody closes.
//
// `open` shows the window and returns once it is closed (an exec(), a click whose handler runs a
// modal loop). Inside that loop, once `window` answers a visible, active window, `steps` run on
// it; the window is then closed whatever happened in them, also when a step failed. The test
// fails when no window came up, or when `open` left one open.
void driveModal(const std::function<QWidget *()> &window, const std::function<void()> &open,
                const std::function<void(QWidget &)> &steps);

// The same for a window the test already holds.
template<typename Window>
void driveModal(Window &window, const std::function<void()> &open,
                const std::function<void(Window &)> &steps)
{
    driveModal([&window]() -> QWidget * { return &window; }, open,
               [&window, &steps](QWidget &) { steps(window); });
}

} // namespace testsupport
