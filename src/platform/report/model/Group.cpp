/*
 * Creates a group on a field, with header and footer bands that are given this group.
 */
#include "platform/report/model/Group.h"

namespace report {

Group::Group(const QString &field)
    : m_field(field)
    , m_header(Band::Kind::GroupHeader, this)
    , m_footer(Band::Kind::GroupFooter, this)
{}

} // namespace report
