#pragma once

namespace report {

class SectionSurface;

// One more producer of pages, run after the summary band: a chart or a table that is drawn
// rather than read row by row from bands. It starts on a page of its own in the report's page
// frame (every page it asks for prints the page header and footer as the others do) and draws
// through the surface in millimetres. It may read whatever the report reads, but must not move
// the report's rows: the bands are laid out before it runs, and a second run lays them out again.
class PageSection
{
public:
    virtual ~PageSection() = default;

    virtual void fill(SectionSurface &surface) const = 0;
};

} // namespace report
