/*
 * Builds a system text bound to its variable, with the default date-time pattern.
 */
#include "platform/report/model/SystemText.h"

namespace report {

SystemText::SystemText(const QString &name, Variable variable)
    : TextElement(name)
    , m_variable(variable)
{}

} // namespace report
