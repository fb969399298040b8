#pragma once

#include "platform/report/model/Band.h"

#include <QString>

namespace report {

// Rows with the same value of a field, consecutive in the pipeline's order, form one group;
// a group also ends when a group around it ends. NULL equals NULL here.
//
// Keep-together: a group that does not fit on the rest of the page but fits on an empty page
// starts on a new page; a group taller than a page flows over as many pages as it needs.
class Group
{
public:
    explicit Group(const QString &field);

    QString field() const { return m_field; }
    void setField(const QString &field) { m_field = field; }

    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool on) { m_keepTogether = on; }

    // Height 0 (the default) means the group has no band there.
    Band *header() { return &m_header; }
    const Band *header() const { return &m_header; }
    Band *footer() { return &m_footer; }
    const Band *footer() const { return &m_footer; }

private:
    Q_DISABLE_COPY(Group)

    QString m_field;
    bool m_keepTogether = false;
    Band m_header;
    Band m_footer;
};

} // namespace report
