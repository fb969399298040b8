#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace format {

// A number display format in the notation the plants' layouts are written in: up to three
// sections separated by ';' (positive, negative, zero), '0' a digit that is always printed,
// '#' a digit printed only when significant, '.' the decimal point, ',' anywhere in a section
// to group thousands, and any other character (or text in quotes) printed as it stands:
// "#,0.000;-#,0.000", "#,0.00;-#,0.00", "Total:,0".
//
// The value is rounded as a decimal, halves away from zero, from the shortest decimal text that
// reads back to the same double, so 3.125 and 1.005 round up whatever their binary form.
// The separators are the module's (format::FormatSettings) at the time of formatting.
// Reports and grids format through this one class.
class DisplayFormat
{
public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString &pattern);

    QString pattern() const { return m_pattern; }
    bool isEmpty() const { return m_pattern.isEmpty(); }

    // NULL gives "". Numbers (and texts that read as numbers) are formatted with the pattern;
    // other values, or any value with an empty pattern, give displayText().
    QString format(const QVariant &value) const;
    QString format(double value) const;
    // The number format() shows, as a number: rounded the same way to the decimals of the
    // section the value falls in, so a figure computed from printed values agrees with the page.
    // Non-finite values and an empty pattern give the value unchanged.
    double rounded(double value) const;

    // One-off formatting; parses the pattern on every call.
    static QString apply(const QString &pattern, const QVariant &value);

    // How a value shows without a pattern: NULL as "", whole numbers without a decimal point,
    // other numbers in their shortest form with the module's decimal separator and no grouping,
    // dates in the module's short date format (with the time when it is not midnight), texts
    // as they are.
    static QString displayText(const QVariant &value);

private:
    struct Section
    {
        QString prefix; // literal text before the first digit placeholder
        QString suffix; // literal text after the last digit placeholder
        int minIntegerDigits = 0;
        int minDecimals = 0;
        int maxDecimals = 0;
        bool grouping = false;
        bool hasDigits = false;
    };
    static Section parseSection(const QString &text);
    QString formatWith(const Section &section, const QString &digits, int pointPosition,
                       bool prependMinus) const;

    QString m_pattern;
    QList<Section> m_sections;
};

} // namespace format
