/*
 * A single process-wide instance: the date pattern starts as dd/MM/yyyy and the separators as the
 * system locale's.
 */
#include "platform/format/FormatSettings.h"

#include <QLocale>

namespace format {

FormatSettings &FormatSettings::instance()
{
    static FormatSettings settings;
    return settings;
}

FormatSettings::FormatSettings()
    : m_shortDateFormat(QStringLiteral("dd/MM/yyyy"))
{
    resetSeparatorsFromSystem();
}

void FormatSettings::resetSeparatorsFromSystem()
{
    const QLocale system = QLocale::system();
    const QString decimal = system.decimalPoint();
    const QString group = system.groupSeparator();
    // Only the first character is kept; an empty locale text falls back to '.' or ','.
    m_decimalSeparator = decimal.isEmpty() ? QChar('.') : decimal.front();
    m_thousandSeparator = group.isEmpty() ? QChar(',') : group.front();
}

} // namespace format
