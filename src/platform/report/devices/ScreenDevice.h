#pragma once

#include "platform/report/devices/PrintResult.h"

namespace report {

// The screen end of a report: what the report's "Screen" device prints into. The page viewer
// implements it; Report::print() with device "Screen" asks it to generate.
class ScreenDevice
{
public:
    virtual ~ScreenDevice() = default;
    virtual PrintResult generate() = 0;
};

} // namespace report
