// The marker rewrites of the pick lists and the search predicate, on fuzzed statements, names
// and typed words. The rewrites must leave every line outside the part they own as it was, and
// the typed word must never reach the statement's text.

#include "FuzzSupport.h"

#include "platform/db/StatementLines.h"

#include <stdexcept>

namespace {

using namespace db;

bool holdsMarker(const QString &line)
{
    return line.contains(whereMarker()) || line.contains(orderByMarker());
}

// A statement line: a marker alone, a marker inside other text, or any text.
QString statementLine(FuzzedDataProvider &input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
        return whereMarker();
    case 1:
        return orderByMarker();
    case 2:
        return fuzz::text(input, 16) + whereMarker() + fuzz::text(input, 16);
    case 3:
        return fuzz::text(input, 16) + orderByMarker() + fuzz::text(input, 16);
    default:
        return fuzz::text(input);
    }
}

QStringList statement(FuzzedDataProvider &input)
{
    QStringList lines;
    const int count = input.ConsumeIntegralInRange<int>(0, 12);
    for (int i = 0; i < count; ++i)
        lines.append(statementLine(input));
    return lines;
}

// Program text without marker: what the dialogs put into a statement as a name or condition.
QString markerFree(FuzzedDataProvider &input)
{
    QString name = fuzz::text(input, 24);
    name.remove(whereMarker());
    name.remove(orderByMarker());
    return holdsMarker(name) ? QStringLiteral("x") : name;
}

QStringList slice(const QStringList &lines, qsizetype from, qsizetype to)
{
    return lines.mid(from, to - from);
}

void checkCondition(const QStringList &lines, const QString &condition, const QString &other)
{
    const QStringList result = withCondition(lines, condition);
    const int whereAt = lastLineHolding(lines, whereMarker());
    const int orderAt = lastLineHolding(lines, orderByMarker());
    const qsizetype size = lines.size();
    // The condition owns the lines from the WHERE marker to the ORDER BY marker behind it.
    const qsizetype start = whereAt >= 0 ? whereAt : (orderAt >= 0 ? orderAt : size);
    // An ordering marker in front of the condition (or on its line) does not bound it.
    const qsizetype end = whereAt < 0 ? start : (orderAt > whereAt ? orderAt : size);
    const QString detail = fuzz::shown(lines) + QLatin1StringView(" -> ") + fuzz::shown(result);
    fuzz::check(result.size() == start + 2 + (size - end), "condition: line count", detail);
    fuzz::check(slice(result, 0, start) == slice(lines, 0, start),
                "condition: lines in front of it kept", detail);
    fuzz::check(result.at(start) == whereMarker() && result.at(start + 1) == condition,
                "condition: marker and condition in place", detail);
    fuzz::check(slice(result, start + 2, result.size()) == slice(lines, end, size),
                "condition: lines behind it kept", detail);
    // A new search replaces the previous one instead of adding to it.
    fuzz::check(withCondition(result, other) == withCondition(lines, other),
                "condition: a second search replaces the first", detail);
}

void checkOrdering(const QStringList &lines, const QString &field, const QString &other)
{
    const QStringList result = withOrdering(lines, field);
    const int orderAt = lastLineHolding(lines, orderByMarker());
    const QString detail = fuzz::shown(lines) + QLatin1StringView(" -> ") + fuzz::shown(result);
    QStringList expected = orderAt >= 0 ? slice(lines, 0, orderAt) : lines;
    if (orderAt < 0)
        expected.append(whereMarker());
    expected << orderByMarker() << orderByLine(field);
    fuzz::check(result == expected, "ordering: everything in front of the marker kept", detail);
    fuzz::check(withOrdering(result, other) == withOrdering(lines, other),
                "ordering: a second sort replaces the first", detail);
}

void checkPickList(FuzzedDataProvider &input)
{
    const QString inner = fuzz::text(input);
    const QString field = markerFree(input);
    QStringList lines = pickListStatement(inner, field);
    const QString detail = fuzz::shown(lines);
    fuzz::check(lines.size() >= 5 && lines.at(1) == inner, "pick list: the select in place",
                detail);
    // Sorting and searching in any order keep the caller's select and each other's line.
    const QString condition = QLatin1StringView("WHERE ") + markerFree(input);
    const QString order = markerFree(input);
    for (int step = input.ConsumeIntegralInRange<int>(0, 4); step > 0; --step) {
        lines = input.ConsumeBool() ? withCondition(lines, condition) : withOrdering(lines, order);
    }
    lines = withOrdering(withCondition(lines, condition), order);
    const QStringList expected{QStringLiteral("SELECT * FROM ("),
                               inner,
                               QStringLiteral(") T"),
                               whereMarker(),
                               condition,
                               orderByMarker(),
                               orderByLine(order)};
    fuzz::check(lines == expected, "pick list: search and sort", fuzz::shown(lines));
}

void checkIdentifier(const QString &name)
{
    const QString quoted = quoteIdentifier(name);
    fuzz::check(quoted.size() >= 2 && quoted.startsWith(u'"') && quoted.endsWith(u'"'),
                "identifier: between quotes", quoted);
    // Read back as SQL reads a quoted identifier: a doubled quote is one quote, a single one
    // would end the name early.
    QString read;
    const QStringView body = QStringView(quoted).sliced(1, quoted.size() - 2);
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) == u'"') {
            fuzz::check(i + 1 < body.size() && body.at(i + 1) == u'"',
                        "identifier: no lone quote inside", quoted);
            ++i;
        }
        read += body.at(i);
    }
    fuzz::check(read == name, "identifier: reads back as the name", quoted);
}

qsizetype codePoints(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return count;
}

bool blankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7f;
}

void checkSearch(FuzzedDataProvider &input)
{
    const QStringList operators = searchOperators();
    const int pick = input.ConsumeIntegralInRange<int>(0, int(operators.size()));
    const QString operatorCaption = pick < operators.size() ? operators.at(pick)
                                                            : fuzz::text(input, 8);
    const auto letterCase = LetterCase(input.ConsumeIntegralInRange<int>(0, 2));
    const QString field = fuzz::text(input, 24);
    const QString text = fuzz::text(input);
    const QString parameter = QStringLiteral("PALAVRA_PESQUISA");

    for (const LetterCase folding : {LetterCase::Upper, LetterCase::Lower}) {
        fuzz::check(codePoints(foldSearchText(text, folding)) == codePoints(text),
                    "folding: one letter for one letter", text);
    }
    SearchCondition condition;
    try {
        condition = searchCondition(field, letterCase, operatorCaption, text, parameter);
    } catch (const std::invalid_argument &) {
        fuzz::check(!operators.contains(operatorCaption), "search: offered operator refused",
                    operatorCaption);
        return;
    }
    fuzz::check(operators.contains(operatorCaption), "search: unknown operator taken",
                operatorCaption);
    // The typed text goes to the server only as the bound value.
    const SearchCondition without = searchCondition(field, letterCase, operatorCaption,
                                                    QStringLiteral("x"), parameter);
    fuzz::check(condition.line == without.line, "search: typed text changes the statement",
                condition.line);
    fuzz::check(condition.line.endsWith(QLatin1Char(':') + parameter),
                "search: the value is a parameter", condition.line);
    QString value = condition.value;
    if (operatorCaption == QLatin1StringView("Contendo")
        || operatorCaption == QLatin1StringView("Finalizado"))
        value = value.mid(1);
    if (operatorCaption == QLatin1StringView("Contendo")
        || operatorCaption == QLatin1StringView("Iniciado"))
        value.chop(1);
    fuzz::check(value.isEmpty()
                    || (!blankOrControl(value.front()) && !blankOrControl(value.back())),
                "search: the term trimmed", condition.value);
    fuzz::check(foldSearchText(text, letterCase).contains(value), "search: the term kept whole",
                condition.value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
        checkCondition(statement(input), QLatin1StringView("WHERE ") + markerFree(input),
                       QLatin1StringView("WHERE ") + markerFree(input));
        break;
    case 1:
        checkOrdering(statement(input), markerFree(input), markerFree(input));
        break;
    case 2:
        checkPickList(input);
        break;
    case 3:
        checkIdentifier(fuzz::text(input));
        break;
    default:
        checkSearch(input);
        break;
    }
    return 0;
}
