#pragma once

#include <functional>

namespace report {

// Called by the layout each time a page is finished, with the number of pages done so far.
using ProgressCallback = std::function<void(int pagesDone)>;

} // namespace report
