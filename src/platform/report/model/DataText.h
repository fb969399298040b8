#pragma once

#include "platform/report/model/TextElement.h"

namespace report {

// The value of a field of the report's pipeline, through a display format (empty: the value's
// plain display text). NULL prints nothing.
//
// Which row it reads depends on its band: a detail line its own row, a group header the group's
// first row, a group footer or the summary the last row before it, a page header the first row
// of the page and a page footer the last row of the page.
class DataText : public TextElement
{
public:
    explicit DataText(const QString &name)
        : TextElement(name)
    {}
    Kind kind() const override { return Kind::DataText; }

    QString field() const { return m_field; }
    void setField(const QString &field) { m_field = field; }

    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &pattern) { m_displayFormat = pattern; }

    // Print the value only when it differs from the value of the row above (the previous row
    // of the pipeline), so that a key shows once at the top of its run of lines.
    bool suppressRepeatedValues() const { return m_suppressRepeated; }
    void setSuppressRepeatedValues(bool on) { m_suppressRepeated = on; }
    // With suppression on: print the value again on the first line of a new page.
    bool reprintOnNewPage() const { return m_reprintOnNewPage; }
    void setReprintOnNewPage(bool on) { m_reprintOnNewPage = on; }

    // A long text (a memo) that must print whole: it is broken into lines at the box's width,
    // at blanks where it can be and inside a word only when the word alone is wider, and at its
    // own line ends. The box grows downwards to hold every line, and the band with it; a band
    // that then no longer fits the rest of the page moves to the next one, and one taller than
    // a whole page goes on over as many pages as its lines need. The page header and footer
    // keep their height.
    bool isMultiLine() const { return m_multiLine; }
    void setMultiLine(bool on) { m_multiLine = on; }

private:
    QString m_field;
    QString m_displayFormat;
    bool m_suppressRepeated = false;
    bool m_reprintOnNewPage = false;
    bool m_multiLine = false;
};

} // namespace report
