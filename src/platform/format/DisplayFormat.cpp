#include "platform/format/DisplayFormat.h"

namespace format {

DisplayFormat::DisplayFormat(const QString &pattern) : m_pattern(pattern) {}
QString DisplayFormat::format(const QVariant &value) const { return displayText(value); }
QString DisplayFormat::format(double value) const { return QString::number(value); }
QString DisplayFormat::apply(const QString &pattern, const QVariant &value)
{
    return DisplayFormat(pattern).format(value);
}
QString DisplayFormat::displayText(const QVariant &value) { return value.toString(); }
DisplayFormat::Section DisplayFormat::parseSection(const QString &) { return {}; }
QString DisplayFormat::formatWith(const Section &, bool, const QString &, int, bool) const
{
    return {};
}

} // namespace format
