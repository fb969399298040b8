/*
 * Tests DisplayFormat, which prints values through a pattern of up to three sections: positive,
 * negative and zero. A pattern holds # and 0 digit places, ',' for grouping, '.' for the decimal
 * point and quoted literals, and the printed separators come from the FormatSettings singleton.
 * Because that singleton is shared, format sets the separators for each row and cleanup puts back
 * comma and period, so rows using other separators do not leak into later tests. The rows check
 * rounding half away from zero on the decimal a double stands for, nulls printing as empty text,
 * and displayText for values printed without a pattern.
 */
#include "platform/format/DisplayFormat.h"
#include "platform/format/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QtTest>

using format::DisplayFormat;
using format::FormatSettings;

class tst_DisplayFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void format_data();
    void format();
    void nullIsEmpty_data();
    void nullIsEmpty();
    void displayText_data();
    void displayText();
    void parsedOnceFormatsMany();
    void rounded_data();
    void rounded();
};

void tst_DisplayFormat::cleanup()
{
    FormatSettings::instance().setDecimalSeparator(QLatin1Char(','));
    FormatSettings::instance().setThousandSeparator(QLatin1Char('.'));
}

void tst_DisplayFormat::format_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariant>("value");
    // This column holds two characters, the decimal separator then the thousands separator, read
    // with at(0) and at(1).
    QTest::addColumn<QString>("separators"); // decimal, then thousands
    QTest::addColumn<QString>("expected");

    const QString weight = QStringLiteral("#,0.000;-#,0.000");
    const QString percent = QStringLiteral("#,0.00;-#,0.00");
    // The text before the digits prints as it is, and the ',' turns grouping on, so 1234567 prints
    // as Total:1.234.567.
    const QString total = QStringLiteral("Total:,0");
    const QString br = QStringLiteral(",.");
    const QString us = QStringLiteral(".,");

    QTest::newRow("weight grouped") << weight << QVariant(1234.5) << br << "1.234,500";
    QTest::newRow("weight negative") << weight << QVariant(-1234.5) << br << "-1.234,500";
    QTest::newRow("weight zero") << weight << QVariant(0.0) << br << "0,000";
    QTest::newRow("weight millions") << weight << QVariant(1234567.8915) << br << "1.234.567,892";
    QTest::newRow("weight half up") << weight << QVariant(0.0005) << br << "0,001";
    // Rounding goes away from zero: -0.0005 at three places becomes -0,001, not -0,000.
    QTest::newRow("weight half away from zero") << weight << QVariant(-0.0005) << br << "-0,001";
    // -0.0004 rounds to zero, and the rounded zero prints without the negative section's minus
    // sign.
    QTest::newRow("negative rounding to zero has no minus")
        << weight << QVariant(-0.0004) << br << "0,000";
    QTest::newRow("weight from integer") << weight << QVariant(qlonglong(42)) << br << "42,000";
    // Text is read with a period as the decimal point, whatever separator is being printed.
    QTest::newRow("weight from text")
        << weight << QVariant(QStringLiteral("12.5")) << br << "12,500";
    QTest::newRow("weight system separators") << weight << QVariant(1234.5) << us << "1,234.500";
    QTest::newRow("weight below one thousand") << weight << QVariant(999.9994) << br << "999,999";
    // 999.9995 rounds up to 1000.000, and the grouping is applied to the rounded figure, so a
    // thousands separator appears.
    QTest::newRow("weight carries into thousands")
        << weight << QVariant(999.9995) << br << "1.000,000";
    QTest::newRow("percent 3.125") << percent << QVariant(3.125) << br << "3,13";
    // 1.005 is stored slightly below 1.005 in binary, yet it prints 1,01, because rounding works
    // on the decimal written.
    QTest::newRow("percent 1.005") << percent << QVariant(1.005) << br << "1,01";
    QTest::newRow("percent -2.675") << percent << QVariant(-2.675) << br << "-2,68";
    QTest::newRow("percent carry") << percent << QVariant(99.995) << br << "100,00";
    QTest::newRow("percent small") << percent << QVariant(0.004) << br << "0,00";
    QTest::newRow("percent tiny") << percent << QVariant(1e-9) << br << "0,00";
    QTest::newRow("percent large") << percent << QVariant(1e15) << br << "1.000.000.000.000.000,00";
    QTest::newRow("count") << total << QVariant(1234567) << br << "Total:1.234.567";
    QTest::newRow("count small") << total << QVariant(12) << br << "Total:12";
    QTest::newRow("count zero") << total << QVariant(0) << br << "Total:0";
    // With a single section, a negative value uses that section with a leading minus: -1500.5
    // rounds to -1501 and prints -1.501.
    QTest::newRow("one section negative")
        << QStringLiteral("#,0") << QVariant(-1500.5) << br << "-1.501";
    QTest::newRow("one section half") << QStringLiteral("#,0") << QVariant(0.5) << br << "1";
    QTest::newRow("optional decimals") << QStringLiteral("0.##") << QVariant(1.5) << br << "1,5";
    QTest::newRow("optional decimals whole")
        << QStringLiteral("0.##") << QVariant(2.0) << br << "2";
    // Without ',' there is no grouping. 12345.25 is exact in binary, so its tie rounds away from
    // zero to 12345,3.
    QTest::newRow("no grouping") << QStringLiteral("0.0") << QVariant(12345.25) << br << "12345,3";
    QTest::newRow("minimum digits") << QStringLiteral("000") << QVariant(7) << br << "007";
    QTest::newRow("negative section") << QStringLiteral("#,0;(#,0)") << QVariant(-5) << br << "(5)";
    // The first section has no decimals, so 0.0001 rounds to 0 and the zero section's text is
    // printed instead.
    QTest::newRow("zero section") << QStringLiteral("#,0;-#,0;zero") << QVariant(0.0001) << br
                                  << "zero";
    // The quoted literal prints without its quotes after the rounded number: 3.25 becomes 3,3 kg.
    QTest::newRow("quoted literal")
        << QStringLiteral("0.0 'kg'") << QVariant(3.25) << br << "3,3 kg";
    // An empty pattern still prints the configured decimal separator: 2.5 becomes 2,5.
    QTest::newRow("empty pattern") << QString() << QVariant(2.5) << br << "2,5";
}

void tst_DisplayFormat::format()
{
    QFETCH(QString, pattern);
    QFETCH(QVariant, value);
    QFETCH(QString, separators);
    QFETCH(QString, expected);

    FormatSettings::instance().setDecimalSeparator(separators.at(0));
    FormatSettings::instance().setThousandSeparator(separators.at(1));
    // The parsed object and the static apply must give the same text for every row.
    QCOMPARE(DisplayFormat(pattern).format(value), expected);
    QCOMPARE(DisplayFormat::apply(pattern, value), expected);
}

// rounded returns the double nearest to the decimal the format would print. Results are compared
// at 17 significant digits, so any binary difference shows.
void tst_DisplayFormat::rounded_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    const QString weight = QStringLiteral("#,0.000;-#,0.000");
    const QString percent = QStringLiteral("#,0.00;-#,0.00");
    // Halves of the decimal the value stands for, whatever its binary form: 12.345 is
    // 12.3449999... in binary, and 12.345 * 100 rounds to 1234.
    QTest::newRow("percent 12.345") << percent << 12.345 << 12.35;
    QTest::newRow("percent 1.005") << percent << 1.005 << 1.01;
    QTest::newRow("percent -2.675") << percent << -2.675 << -2.68;
    QTest::newRow("percent carry") << percent << 99.995 << 100.0;
    QTest::newRow("percent small") << percent << 0.004 << 0.0;
    // Printed at 17 digits, negative zero would read "-0", so this row requires rounded to return
    // positive zero.
    QTest::newRow("percent small negative") << percent << -0.004 << 0.0;
    // A difference of printed figures carries the binary noise of both.
    QTest::newRow("difference of printed figures") << percent << 84.21 - 82.2 << 2.01;
    QTest::newRow("weight") << weight << 1234567.8915 << 1234567.892;
    QTest::newRow("whole") << QStringLiteral("#,0") << -1500.5 << -1501.0;
    QTest::newRow("exact already") << percent << 87.5 << 87.5;
    // With an empty pattern there is no decimal count to round to, and the value comes back
    // unchanged.
    QTest::newRow("empty pattern") << QString() << 2.555 << 2.555;
}

void tst_DisplayFormat::rounded()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(double, expected);

    const DisplayFormat format(pattern);
    const double result = format.rounded(value);
    QCOMPARE(QString::number(result, 'g', 17), QString::number(expected, 'g', 17));
    // The number reads as the text the same format prints.
    QCOMPARE(format.format(result), format.format(value));
}

// Besides an invalid QVariant, these rows use variants built from a metatype alone, which are
// typed but null.
void tst_DisplayFormat::nullIsEmpty_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("invalid") << QVariant();
    QTest::newRow("null double") << QVariant(QMetaType(QMetaType::Double));
    QTest::newRow("null integer") << QVariant(QMetaType(QMetaType::LongLong));
    QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString));
}

void tst_DisplayFormat::nullIsEmpty()
{
    QFETCH(QVariant, value);
    // A null prints as empty text, not 0,000, and the literal prefix "Total:" is dropped with it.
    QCOMPARE(DisplayFormat(QStringLiteral("#,0.000;-#,0.000")).format(value), QString());
    QCOMPARE(DisplayFormat(QStringLiteral("Total:,0")).format(value), QString());
    QCOMPARE(DisplayFormat::displayText(value), QString());
}

void tst_DisplayFormat::displayText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole double") << QVariant(5.0) << "5";
    QTest::newRow("fraction") << QVariant(2.5) << "2,5";
    // With no pattern, a double prints as its shortest round-trip digits with the configured
    // decimal separator.
    QTest::newRow("shortest") << QVariant(0.1 + 0.2) << "0,30000000000000004";
    // An integer prints without grouping in displayText.
    QTest::newRow("integer") << QVariant(qlonglong(1234567)) << "1234567";
    QTest::newRow("text") << QVariant(QStringLiteral("Linha 1")) << "Linha 1";
    // Dates use the short date format set in main, which cleanup never resets.
    QTest::newRow("date") << QVariant(QDate(2026, 1, 5)) << "05/01/2026";
    // A date-time at midnight prints as the date alone; any other time adds hours, minutes and
    // seconds.
    QTest::newRow("midnight") << QVariant(QDateTime(QDate(2026, 1, 5), QTime(0, 0)))
                              << "05/01/2026";
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 1, 5), QTime(13, 45)))
                               << "05/01/2026 13:45:00";
}

void tst_DisplayFormat::displayText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::displayText(value), expected);
}

void tst_DisplayFormat::parsedOnceFormatsMany()
{
    // One parsed format serves every value of a column; earlier values leave nothing behind.
    const DisplayFormat weight(QStringLiteral("#,0.000;-#,0.000"));
    QCOMPARE(weight.format(-1.0), QStringLiteral("-1,000"));
    QCOMPARE(weight.format(2.0), QStringLiteral("2,000"));
    QCOMPARE(weight.format(QVariant()), QString());
    QCOMPARE(weight.format(1000.0), QStringLiteral("1.000,000"));
    // pattern() returns the text exactly as it was given to the constructor.
    QCOMPARE(weight.pattern(), QStringLiteral("#,0.000;-#,0.000"));
}

// A hand-written main creates the application object, then sets the shared format settings once
// before qExec runs any test. The date format it sets here is the one every date row relies on.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FormatSettings::instance().setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    FormatSettings::instance().setDecimalSeparator(QLatin1Char(','));
    FormatSettings::instance().setThousandSeparator(QLatin1Char('.'));
    tst_DisplayFormat test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DisplayFormat.moc"
