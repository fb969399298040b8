// The argument reader of `pcp050 dataset` and `pcp050 report`. Any argument list either reads
// as a filter or ends in a usage error; a filter read reads the same again from its own
// canonical arguments; and arguments written by a script come back exactly as written, codes
// included.

#include "FuzzSupport.h"

#include "cli/CommandLine.h"
#include "cli/YieldArguments.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using namespace cli;

// Integers up to this magnitude are all exact in a double; one past it is not, since 2^53 + 1
// rounds to 2^53, so it bounds both exactCode and the written codes' refusal check.
constexpr double largestExactCode = 9007199254740992.0; // 2^53

using Reading = YieldArguments;

// Compares every field that canonical writes out, so a reading rebuilt from its own canonical
// arguments can be held to the original.
bool operator==(const Reading &a, const Reading &b)
{
    const yield::YieldFilter &f = a.filter;
    const yield::YieldFilter &g = b.filter;
    return a.database == b.database && a.output == b.output && a.chart == b.chart
           && a.mode == b.mode && f.company == g.company && f.line == g.line && f.shift == g.shift
           && f.product == g.product && f.process == g.process && f.groupKey == g.groupKey
           && f.firstDay == g.firstDay && f.lastDay == g.lastDay && f.periodType == g.periodType
           && f.printOption == g.printOption;
}

// As `pcp050 dataset` (output option "--xlsx") or `pcp050 report` ("--pdf") reads them.
std::optional<Reading> read(const QStringList &list, bool report)
{
    // A fresh CommandLine per call, with only the chosen command's options declared, so each list
    // is judged by one command's rules alone.
    CommandLine line;
    (report ? declareReportOptions : declareDatasetOptions)(line);
    // Only UsageError counts as a refusal; any other exception leaves the fuzz target and is
    // reported as a failure.
    try {
        line.parse(list);
        return report ? readReportArguments(line) : readDatasetArguments(line);
    } catch (const UsageError &) {
        return std::nullopt;
    }
}

// Whole numbers as digits, whatever their size (no cast that could overflow).
QString code(double value)
{
    // With 'f' and no decimals a value such as 1e20 prints as all its digits rather than in
    // exponent form, and no conversion to an integer type is done.
    return QString::number(value, 'f', 0);
}

// Text for failure messages: the fields joined by " | ", the chart as "chart" or an empty field;
// mode is not shown.
QString shown(const Reading &r)
{
    const yield::YieldFilter &f = r.filter;
    return QStringList{r.database,
                       r.output,
                       r.chart ? QStringLiteral("chart") : QString(),
                       code(f.company),
                       code(f.line),
                       code(f.shift),
                       code(f.product),
                       code(f.process),
                       f.groupKey,
                       f.firstDay.toString(Qt::ISODate),
                       f.lastDay.toString(Qt::ISODate),
                       QString::number(f.periodType),
                       QString::number(f.printOption)}
        .join(QLatin1StringView(" | "));
}

// Rebuilds an argument list from a reading. The output option is written for a report always and
// for a dataset only when the output is non-null, so a dataset read without "--xlsx" rereads
// without one.
QStringList canonical(const Reading &r, bool report)
{
    const yield::YieldFilter &f = r.filter;
    // Any mode other than Single is written as "grouped", so the round trip in checkRaw holds only
    // if the reader gives one of the two.
    const bool single = r.mode == yield::YieldMode::Single;
    QStringList list{QStringLiteral("--db"), r.database};
    if (report || !r.output.isNull())
        list << (report ? QStringLiteral("--pdf") : QStringLiteral("--xlsx")) << r.output;
    if (r.chart)
        list << QStringLiteral("--chart");
    list << QStringLiteral("--mode")
         << (single ? QStringLiteral("single") : QStringLiteral("grouped"))
         << QStringLiteral("--company") << code(f.company) << QStringLiteral("--line")
         << code(f.line) << QStringLiteral("--shift") << code(f.shift)
         << QStringLiteral("--product") << code(f.product);
    if (single)
        list << QStringLiteral("--process") << code(f.process);
    else
        list << QStringLiteral("--group") << f.groupKey;
    // Dates go out as dd/MM/yyyy whatever form they came in. A periodType of 0 becomes
    // "programming" and any other value "closing", so rereading equal needs the reader to give
    // only 0 or 1.
    list << QStringLiteral("--from") << f.firstDay.toString(QStringLiteral("dd/MM/yyyy"))
         << QStringLiteral("--to") << f.lastDay.toString(QStringLiteral("dd/MM/yyyy"))
         << QStringLiteral("--period")
         << (f.periodType == 0 ? QStringLiteral("programming") : QStringLiteral("closing"));
    if (f.printOption)
        list << QStringLiteral("--per-order");
    return list;
}

// Whole and within 2^53: 2.5 fails the trunc test, and 2^53 + 2 is whole but fails the bound.
bool exactCode(double value)
{
    return std::trunc(value) == value && std::fabs(value) <= largestExactCode;
}

void checkRaw(const QStringList &list)
{
    // The same list is read as both commands, since options valid for one may be refused by the
    // other.
    for (const bool report : {false, true}) {
        const std::optional<Reading> reading = read(list, report);
        if (!reading)
            continue;
        const yield::YieldFilter &f = reading->filter;
        fuzz::check(exactCode(f.company) && exactCode(f.line) && exactCode(f.shift)
                        && exactCode(f.product) && exactCode(f.process),
                    "raw: codes are whole numbers a double holds exactly", shown(*reading));
        fuzz::check(f.firstDay.isValid() && f.lastDay.isValid(), "raw: both days read",
                    shown(*reading));
        // The summary of the losses is a sheet of the workbook: never asked for without one. A
        // report always has its PDF to draw the chart in.
        fuzz::check(!reading->chart || report || !reading->output.isNull(),
                    "raw: the chart only with a workbook or a report", shown(*reading));
        // The round trip: the canonical arguments must read back to an equal reading, so any field
        // the reader changes on the way in shows up here.
        const std::optional<Reading> again = read(canonical(*reading, report), report);
        fuzz::check(again && *again == *reading, "raw: the filter reads the same again",
                    shown(*reading) + QLatin1StringView("\n")
                        + (again ? shown(*again) : QString()));
    }
}

// A value a script may pass: anything but empty or looking like an option.
QString value(FuzzedDataProvider &input)
{
    // "v" stands in for values that could not be passed as given, so each option is followed by
    // its value and the expected reading is just what was generated.
    const QString text = fuzz::text(input, 24);
    return text.isEmpty() || text.startsWith(QLatin1Char('-')) ? QStringLiteral("v") : text;
}

qint64 fuzzedCode(FuzzedDataProvider &input)
{
    // Half the time small codes; otherwise the whole qint64 range, so codes beyond 2^53 reach the
    // refusal path.
    return input.ConsumeBool() ? input.ConsumeIntegralInRange<qint64>(-1000, 100000)
                               : input.ConsumeIntegral<qint64>();
}

void checkWritten(FuzzedDataProvider &input)
{
    const bool report = input.ConsumeBool();
    const bool single = input.ConsumeBool();
    const qint64 codes[] = {fuzzedCode(input), fuzzedCode(input), fuzzedCode(input),
                            fuzzedCode(input), fuzzedCode(input)};
    // Both days are drawn on their own, so the last day can fall before the first; the check still
    // expects each as written.
    const QDate from = QDate::fromJulianDay(input.ConsumeIntegralInRange<qint64>(2086308, 5373484));
    const QDate to = QDate::fromJulianDay(input.ConsumeIntegralInRange<qint64>(2086308, 5373484));
    // The second format writes a day or month below 10 with one digit, so the reader must take
    // both forms.
    const QString dateFormat = input.ConsumeBool() ? QStringLiteral("dd/MM/yyyy")
                                                   : QStringLiteral("d/M/yyyy");
    const bool closing = input.ConsumeBool();
    const bool perOrder = input.ConsumeBool();
    const QString database = value(input);
    const QString output = value(input);
    const QString group = value(input);
    const bool chart = input.ConsumeBool();

    // Options in any order, each with its value.
    QList<QStringList> options{{QStringLiteral("--db"), database},
                               {report ? QStringLiteral("--pdf") : QStringLiteral("--xlsx"),
                                output},
                               {QStringLiteral("--mode"),
                                single ? QStringLiteral("single") : QStringLiteral("grouped")},
                               {QStringLiteral("--company"), QString::number(codes[0])},
                               {QStringLiteral("--line"), QString::number(codes[1])},
                               {QStringLiteral("--shift"), QString::number(codes[2])},
                               {QStringLiteral("--product"), QString::number(codes[3])},
                               {single ? QStringLiteral("--process") : QStringLiteral("--group"),
                                single ? QString::number(codes[4]) : group},
                               {QStringLiteral("--from"), from.toString(dateFormat)},
                               {QStringLiteral("--to"), to.toString(dateFormat)},
                               {QStringLiteral("--period"), closing
                                                                ? QStringLiteral("closing")
                                                                : QStringLiteral("programming")}};
    if (perOrder)
        options.append({QStringLiteral("--per-order")});
    if (chart)
        options.append({QStringLiteral("--chart")});
    // Each position i swaps with a random one in 0..i, so every order can occur; whole inner lists
    // move, keeping each option with its value.
    for (qsizetype i = options.size() - 1; i > 0; --i)
        options.swapItemsAt(i, input.ConsumeIntegralInRange<qsizetype>(0, i));
    QStringList list;
    for (const QStringList &option : options)
        list << option;

    const std::optional<Reading> reading = read(list, report);
    // In grouped mode the fifth code is never written, so it is left out of the test; the bound is
    // inclusive on both signs, matching largestExactCode.
    const bool exact = std::all_of(std::begin(codes), std::end(codes) - (single ? 0 : 1),
                                   [](qint64 c) {
                                       return c >= -(qint64(1) << 53) && c <= qint64(1) << 53;
                                   });
    const QString detail = list.join(QLatin1Char(' '));
    // A code past the bound must make the whole list fail to read.
    if (!exact) {
        fuzz::check(!reading, "written: a code a double cannot hold is refused", detail);
        return;
    }
    fuzz::check(reading.has_value(), "written: the arguments read", detail);
    const yield::YieldFilter &f = reading->filter;
    fuzz::check(reading->database == database && reading->output == output
                    && reading->chart == chart
                    && reading->mode
                           == (single ? yield::YieldMode::Single : yield::YieldMode::Grouped),
                "written: database, output, chart and mode", detail);
    // Codes compare as doubles; the exact test above ensures double(codes[i]) loses nothing, so
    // equality means the digits were read without rounding.
    fuzz::check(f.company == double(codes[0]) && f.line == double(codes[1])
                    && f.shift == double(codes[2]) && f.product == double(codes[3])
                    && (single ? f.process == double(codes[4]) : f.groupKey == group),
                "written: codes as given", detail + QLatin1StringView("\n") + shown(*reading));
    fuzz::check(f.firstDay == from && f.lastDay == to && f.periodType == (closing ? 1 : 0)
                    && f.printOption == (perOrder ? 1 : 0),
                "written: days, period and breakdown", detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte's parity picks the mode: even gives the raw list from the bytes after it, odd
    // or an empty input gives the written list.
    if (size > 0 && data[0] % 2 == 0) {
        // Raw: the arguments as NUL-separated UTF-8.
        const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
        QStringList list;
        // n NUL bytes give n + 1 arguments, empty ones included; bytes that are not valid UTF-8
        // become replacement characters rather than failing.
        for (const QByteArray &argument : bytes.split('\0'))
            list.append(QString::fromUtf8(argument));
        checkRaw(list);
    } else {
        // The provider sees the whole input, selector byte included; one byte is consumed here
        // before the values are drawn.
        FuzzedDataProvider input(data, size);
        input.ConsumeIntegral<uint8_t>();
        checkWritten(input);
    }
    return 0;
}
