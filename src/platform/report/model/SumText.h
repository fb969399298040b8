#pragma once

#include "platform/report/model/TextElement.h"

namespace report {

// The sum of a numeric field over its band's scope, through a display format: in a group's
// header or footer the rows of that group, in the summary every row, in a detail line the rows
// up to and including its own (a running total), in the page header and footer the rows so far.
// NULL values add nothing; a scope without values sums to 0.
class SumText : public TextElement
{
public:
    explicit SumText(const QString &name)
        : TextElement(name)
    {}
    Kind kind() const override { return Kind::SumText; }

    QString field() const { return m_field; }
    void setField(const QString &field) { m_field = field; }

    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &pattern) { m_displayFormat = pattern; }

private:
    QString m_field;
    QString m_displayFormat;
};

} // namespace report
