/*
 * Turns values into display text by spreadsheet-style patterns of up to three sections separated
 * by semicolons, for positive, negative and zero values. The constructor splits the pattern
 * outside quotes, and parseSection reduces each section to a prefix, digit rules, grouping and a
 * suffix. A number is first written as its shortest decimal digits and rounded half away from zero
 * on those digits, so the binary error of a double never decides a half; formatWith then lays out
 * the digits with the separators from FormatSettings. Non-numeric values, and any value under an
 * empty pattern, go through displayText, and rounded gives the double a value is shown as.
 */
#include "platform/format/DisplayFormat.h"

#include "platform/format/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cmath>

namespace format {

namespace {

// A non-negative decimal number as significant digits and the position of the decimal point:
// 12.5 is ("125", 2), 0.05 is ("5", -1). Zero has no digits.
struct Decimal
{
    // Significant digits only: no leading zeros, and trailing zeros are chopped by both builders.
    QByteArray digits;
    // The value is 0.digits times ten to this power, so it is negative for values below 0.1.
    int point = 0;
    bool isZero() const { return digits.isEmpty(); }
};

// The shortest decimal text that reads back to the same double: the value the user typed or the
// database stored, not the binary approximation, so that rounding sees 1.005 and not
// 1.00499999999999989.
Decimal shortestDecimal(double magnitude)
{
    Decimal result;
    if (magnitude == 0)
        return result;
    char buffer[64];
    // Scientific form without a precision gives the shortest digits that read back to the same
    // double: 1.005 prints as 1.005e+00, giving digits 1005 and point 1.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                   std::chars_format::scientific)
                         .ptr;
    const char *p = buffer;
    for (; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            result.digits.append(*p);
    }
    int exponent = 0;
    if (p != end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    result.point = exponent + 1;
    while (result.digits.endsWith('0'))
        result.digits.chop(1);
    return result;
}

// Rounds to `decimals` places, halves away from zero (the value is a magnitude already).
Decimal roundDecimal(Decimal value, int decimals)
{
    // keep counts the digits left in front of the cut; when it reaches the digit count, nothing is
    // dropped and the value comes back as it is.
    const qsizetype keep = qsizetype(value.point) + decimals;
    if (keep >= value.digits.size())
        return value;
    // The cut lies left of the first digit, so the value rounds to zero, which has no digits.
    if (keep < 0)
        return {};
    // 1.005 to 2 places has keep 3 and a dropped 5, so 100 becomes 101, that is 1.01.
    const bool up = value.digits.at(keep) >= '5';
    value.digits.truncate(keep);
    if (up) {
        // The carry runs left over nines: 9.995 to 2 places turns 999 into 000 and, with no digit
        // left, prepends 1 and moves the point, giving 10. With keep 0, 0.5 to 0 places gives 1
        // the same way.
        qsizetype i = keep - 1;
        while (i >= 0 && value.digits.at(i) == '9') {
            value.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            value.digits[i] = char(value.digits.at(i) + 1);
        } else {
            value.digits.prepend('1');
            ++value.point;
        }
    }
    while (value.digits.endsWith('0'))
        value.digits.chop(1);
    return value;
}

bool isNumber(const QVariant &value)
{
    // Only these numeric types count as numbers; bools and anything else go through the text path
    // or displayText.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString plainNumber(double value)
{
    // Whole values below 1e15 print as plain integers, with no decimal separator.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Other values use the shortest round-trip text, with '.' swapped for the configured decimal
    // separator.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const QChar decimal = FormatSettings::instance().decimalSeparator();
    if (decimal != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), decimal);
    return text;
}

} // namespace

DisplayFormat::DisplayFormat(const QString &pattern)
    : m_pattern(pattern)
{
    QString current;
    QChar quote;
    for (const QChar c : pattern) {
        // Quote characters are kept in the section text, so a ';' inside quotes stays in its
        // section and parseSection still sees the quotes.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current.append(c);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current.append(c);
        } else if (c == QLatin1Char(';')) {
            m_sections.append(parseSection(current));
            current.clear();
        } else {
            current.append(c);
        }
    }
    m_sections.append(parseSection(current));
    // Sections after the third are dropped.
    while (m_sections.size() > 3)
        m_sections.removeLast();
}

DisplayFormat::Section DisplayFormat::parseSection(const QString &text)
{
    Section section;
    bool afterPoint = false;
    QString pendingLiteral; // literal text seen since the last placeholder
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                pendingLiteral.append(c);
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        // A '.' or ',' inside quotes never reaches here, so quoted text stays literal.
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#')
                                 || c == QLatin1Char('.') || c == QLatin1Char(',');
        if (!placeholder) {
            pendingLiteral.append(c);
            continue;
        }
        // Literal text before the first placeholder becomes the prefix: "R$ #,##0.00" gives the
        // prefix "R$ ", grouping, one required integer digit and exactly two decimals.
        if (!section.hasDigits) {
            section.prefix += pendingLiteral;
            section.hasDigits = true;
        }
        // Text between placeholders has no place in a number; it is left out.
        pendingLiteral.clear();
        if (c == QLatin1Char(',')) {
            section.grouping = true;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (afterPoint) {
            ++section.maxDecimals;
            if (c == QLatin1Char('0'))
                section.minDecimals = section.maxDecimals;
        } else if (c == QLatin1Char('0')) {
            ++section.minIntegerDigits;
        }
    }
    // Text after the last placeholder is the suffix; a section with no placeholders is all prefix
    // and is shown as it stands.
    if (section.hasDigits)
        section.suffix = pendingLiteral;
    else
        section.prefix = pendingLiteral;
    return section;
}

QString DisplayFormat::format(const QVariant &value) const
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (m_pattern.isEmpty())
        return displayText(value);
    if (isNumber(value))
        return format(value.toDouble());
    // Numeric text is read with '.' as its decimal point; text that does not parse is shown
    // unformatted.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return format(number);
    }
    return displayText(value);
}

QString DisplayFormat::format(double value) const
{
    if (m_pattern.isEmpty() || !std::isfinite(value))
        return plainNumber(value);
    const bool negative = value < 0;
    // A negative value takes the second section only when that section has digits; otherwise it
    // takes the first.
    int index = negative && m_sections.size() > 1 && m_sections.at(1).hasDigits ? 1 : 0;
    const Decimal exact = shortestDecimal(std::fabs(value));
    Decimal rounded = roundDecimal(exact, m_sections.at(index).maxDecimals);
    if (rounded.isZero()) {
        // A value that shows as zero is zero: the zero section when there is one, never
        // a minus sign.
        index = m_sections.size() > 2 && m_sections.at(2).hasDigits ? 2 : 0;
        // A zero section without placeholders, such as a plain dash, is shown as its literal text.
        if (m_sections.size() > 2 && !m_sections.at(2).hasDigits)
            return m_sections.at(2).prefix;
        // Empty digits with point 0 leave formatWith only the padding, so "0.00" shows zero as 0
        // and 00 around the decimal separator.
        return formatWith(m_sections.at(index), QString(), 0, false);
    }
    // Only the first section gets a minus sign; a negative section shows its own sign through its
    // literals.
    const bool prependMinus = negative && index == 0;
    return formatWith(m_sections.at(index), QString::fromLatin1(rounded.digits), rounded.point,
                      prependMinus);
}

double DisplayFormat::rounded(double value) const
{
    if (m_pattern.isEmpty() || !std::isfinite(value))
        return value;
    const bool negative = value < 0;
    // Picks the section the same way format does, so the number returned is the one shown.
    const int index = negative && m_sections.size() > 1 && m_sections.at(1).hasDigits ? 1 : 0;
    const Decimal rounded = roundDecimal(shortestDecimal(std::fabs(value)),
                                         m_sections.at(index).maxDecimals);
    if (rounded.isZero())
        return 0;
    // The digits as 0.ddd times ten to the point: read back by the C library, exactly the
    // double nearest the decimal.
    const QByteArray text = "0." + rounded.digits + 'e' + QByteArray::number(rounded.point);
    double magnitude = 0;
    // 1.005 under "0.00" gives the text 0.101e1, which reads as 1.01.
    std::from_chars(text.constData(), text.constData() + text.size(), magnitude);
    return negative ? -magnitude : magnitude;
}

QString DisplayFormat::formatWith(const Section &section, const QString &digits, int pointPosition,
                                  bool prependMinus) const
{
    if (!section.hasDigits)
        return (prependMinus ? QStringLiteral("-") : QString()) + section.prefix;

    const FormatSettings &settings = FormatSettings::instance();
    QString integer;
    if (pointPosition > 0) {
        // Digits that end before the point are padded with zeros: digits 12 with point 4 give
        // 1200.
        integer = digits.left(pointPosition);
        if (integer.size() < pointPosition)
            integer.append(QString(pointPosition - integer.size(), QLatin1Char('0')));
    }
    // A value below one has no integer digits and gets only the zeros the pattern requires.
    if (integer.size() < section.minIntegerDigits)
        integer.prepend(QString(section.minIntegerDigits - integer.size(), QLatin1Char('0')));
    if (section.grouping && integer.size() > 3) {
        const QChar separator = settings.thousandSeparator();
        // Inserting from the right keeps the positions still to come valid: 1234567 takes a
        // separator at 4 and then at 1, becoming 1,234,567 with a comma separator.
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, separator);
    }

    QString fraction;
    if (section.maxDecimals > 0) {
        // A negative point means zeros after the decimal separator: digits 5 with point -1 give
        // 05, that is 0.05.
        if (pointPosition < 0)
            fraction = QString(-pointPosition, QLatin1Char('0')) + digits;
        else
            fraction = digits.mid(pointPosition);
        fraction.truncate(section.maxDecimals);
        // Rounded digits carry no trailing zeros, so this trims and pads the fraction to the
        // pattern's minimum, for example 1.5 under "0.00" gives 50.
        while (fraction.size() > section.minDecimals && fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        if (fraction.size() < section.minDecimals)
            fraction.append(QString(section.minDecimals - fraction.size(), QLatin1Char('0')));
    }

    QString text;
    text.reserve(section.prefix.size() + integer.size() + fraction.size() + section.suffix.size()
                 + 2);
    // The minus goes before the prefix, as in -R$ 1,00.
    if (prependMinus)
        text.append(QLatin1Char('-'));
    text.append(section.prefix);
    text.append(integer);
    // The decimal separator appears only when there is a fraction to show.
    if (!fraction.isEmpty()) {
        text.append(settings.decimalSeparator());
        text.append(fraction);
    }
    text.append(section.suffix);
    return text;
}

QString DisplayFormat::apply(const QString &pattern, const QVariant &value)
{
    // Parses the pattern anew on every call.
    return DisplayFormat(pattern).format(value);
}

QString DisplayFormat::displayText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const FormatSettings &settings = FormatSettings::instance();
    switch (value.typeId()) {
    // Doubles are shown unformatted; integer types fall through to their plain text.
    case QMetaType::Double:
    case QMetaType::Float:
        return plainNumber(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(settings.shortDateFormat());
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        QString text = moment.date().toString(settings.shortDateFormat());
        // A date-time shows its time only when it is not midnight.
        if (moment.time() != QTime(0, 0))
            text += moment.time().toString(QStringLiteral(" hh:mm:ss"));
        return text;
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return value.toString();
    }
}

} // namespace format
