#pragma once

#include <QChar>
#include <QString>

namespace format {

// The module's own number and date settings. They start from the system locale's separators and
// are changed only by the module itself (the short date pattern is pinned at start-up), never
// written back to the host.
class FormatSettings
{
public:
    static FormatSettings &instance();

    QString shortDateFormat() const { return m_shortDateFormat; }
    void setShortDateFormat(const QString &pattern) { m_shortDateFormat = pattern; }

    QChar decimalSeparator() const { return m_decimalSeparator; }
    void setDecimalSeparator(QChar c) { m_decimalSeparator = c; }

    QChar thousandSeparator() const { return m_thousandSeparator; }
    void setThousandSeparator(QChar c) { m_thousandSeparator = c; }

    // Separators back to those of the system locale; the date pattern is left alone.
    void resetSeparatorsFromSystem();

private:
    FormatSettings();

    QString m_shortDateFormat;
    QChar m_decimalSeparator;
    QChar m_thousandSeparator;
};

} // namespace format
