// The marker rewrites of the pick lists and the search predicate, on fuzzed statements, names
// and typed words. The rewrites must leave every line outside the part they own as it was, and
// the typed word must never reach the statement's text. The statements are built from parts
// whose markers are known, so what a rewrite must give follows from how they were built.

#include "FuzzSupport.h"

#include "platform/db/StatementLines.h"

#include <stdexcept>

namespace {

using namespace db;

// The markers as the statements the dialogs rewrite carry them, written out here so that the
// model below owes nothing to the code it checks.
constexpr QLatin1StringView WhereMarker("/* Clausula WHERE */");
constexpr QLatin1StringView OrderByMarker("/* Clausula ORDER BY */");

// Which markers a line of a given part may hold.
enum class Holds { Nothing, NoWhere, NoOrder, Anything };

bool forbidsWhere(Holds holds)
{
    return holds == Holds::Nothing || holds == Holds::NoWhere;
}

bool forbidsOrder(Holds holds)
{
    return holds == Holds::Nothing || holds == Holds::NoOrder;
}

bool allowed(const QString &line, Holds holds)
{
    return !(forbidsWhere(holds) && line.contains(WhereMarker))
           && !(forbidsOrder(holds) && line.contains(OrderByMarker));
}

// Fuzzed text made fit for a part: markers are taken out until none it may not hold is left
// (taking one out can join the text around it into another, so again until none is).
QString fitted(QString line, Holds holds)
{
    while (!allowed(line, holds)) {
        if (forbidsWhere(holds))
            line.remove(WhereMarker);
        if (forbidsOrder(holds))
            line.remove(OrderByMarker);
    }
    return line;
}

// A line that holds `marker`, alone or inside other text, and nothing `holds` rules out.
QString markedLine(FuzzedDataProvider &input, const QString &marker, Holds holds)
{
    QString line = marker;
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        break;
    case 1:
        line = fitted(fuzz::text(input, 16), holds) + marker + fitted(fuzz::text(input, 16), holds);
        break;
    default: // both markers on one line
        line = fuzz::text(input, 8) + WhereMarker + fuzz::text(input, 8) + OrderByMarker
               + fuzz::text(input, 8);
        if (input.ConsumeBool())
            line = fuzz::text(input, 8) + OrderByMarker + fuzz::text(input, 8) + WhereMarker;
        break;
    }
    // Text around the marker can join into the other one.
    return allowed(line, holds) ? line : marker;
}

// Lines of which each holds no more than `holds` lets it: plain text, markers alone and markers
// inside other text.
QStringList lines(FuzzedDataProvider &input, Holds holds)
{
    QStringList part;
    for (int count = input.ConsumeIntegralInRange<int>(0, 4); count > 0; --count) {
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            part.append(fitted(markedLine(input, WhereMarker, Holds::Anything), holds));
            break;
        case 1:
            part.append(fitted(markedLine(input, OrderByMarker, Holds::Anything), holds));
            break;
        default:
            part.append(fitted(fuzz::text(input), holds));
            break;
        }
    }
    return part;
}

// Program text without marker: what the dialogs put into a statement as a name or condition.
QString markerFree(FuzzedDataProvider &input)
{
    return fitted(fuzz::text(input, 24), Holds::Nothing);
}

// An ordering line on `field` as SQL reads it back: "ORDER BY " and the name between double
// quotes, a quote inside it doubled.
bool ordersBy(const QString &line, const QString &field)
{
    const QString prefix = QStringLiteral("ORDER BY \"");
    if (!line.startsWith(prefix) || !line.endsWith(u'"') || line.size() < prefix.size() + 1)
        return false;
    const QStringView body = QStringView(line).sliced(prefix.size(),
                                                      line.size() - prefix.size() - 1);
    QString read;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) == u'"') {
            if (i + 1 >= body.size() || body.at(i + 1) != u'"')
                return false;
            ++i;
        }
        read += body.at(i);
    }
    return read == field;
}

// A statement built from parts whose markers are known, so the search's result is known too:
// the part in front stays, the condition's lines from the last WHERE marker up to the ORDER BY
// marker that bounds them go, the marker and the new condition take their place, and the
// ordering behind stays. Without a WHERE marker the condition goes in front of the last ORDER BY
// marker, or at the end.
void checkCondition(FuzzedDataProvider &input)
{
    QStringList statement;
    QStringList front;
    QStringList back;
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: // no marker at all
        front = lines(input, Holds::Nothing);
        statement = front;
        break;
    case 1: // ordering only: the condition goes in front of its last marker
        front = lines(input, Holds::NoWhere);
        back = QStringList{markedLine(input, OrderByMarker, Holds::NoWhere)}
               + lines(input, Holds::Nothing);
        statement = front + back;
        break;
    case 2: { // a condition with nothing behind it that bounds it: it runs to the end
        front = lines(input, Holds::Anything);
        statement = front + QStringList{markedLine(input, WhereMarker, Holds::Anything)}
                    + lines(input, Holds::Nothing);
        break;
    }
    default: { // a condition bounded by the ordering behind it
        front = lines(input, Holds::Anything);
        const QStringList old = QStringList{markedLine(input, WhereMarker, Holds::Anything)}
                                + lines(input, Holds::NoWhere);
        back = QStringList{markedLine(input, OrderByMarker, Holds::NoWhere)}
               + lines(input, Holds::Nothing);
        statement = front + old + back;
        break;
    }
    }
    const QString condition = QLatin1StringView("WHERE ") + markerFree(input);
    const QString other = QLatin1StringView("WHERE ") + markerFree(input);
    const QStringList result = db::withCondition(statement, condition);
    const QString detail = fuzz::shown(statement) + QLatin1StringView(" -> ") + fuzz::shown(result);
    fuzz::check(result == front + QStringList{QString(WhereMarker), condition} + back,
                "condition: the old one replaced, everything else kept", detail);
    fuzz::check(db::withCondition(result, other)
                    == front + QStringList{QString(WhereMarker), other} + back,
                "condition: a second search replaces the first", detail);
}

// The same for sorting: everything from the last ORDER BY marker on goes, the marker and the
// ordering line follow what stays. A statement without one gains both markers, so that a later
// search finds its place.
void checkOrdering(FuzzedDataProvider &input)
{
    QStringList statement;
    QStringList kept;
    if (input.ConsumeBool()) {
        kept = lines(input, Holds::NoOrder);
        statement = kept;
        kept.append(QString(WhereMarker));
    } else {
        kept = lines(input, Holds::Anything);
        statement = kept + QStringList{markedLine(input, OrderByMarker, Holds::Anything)}
                    + lines(input, Holds::NoOrder);
    }
    const QString field = markerFree(input);
    const QString other = markerFree(input);
    const QStringList result = db::withOrdering(statement, field);
    const QString detail = fuzz::shown(statement) + QLatin1StringView(" -> ") + fuzz::shown(result);
    fuzz::check(result.size() == kept.size() + 2 && result.mid(0, kept.size()) == kept
                    && result.at(kept.size()) == OrderByMarker && ordersBy(result.last(), field),
                "ordering: everything in front of the marker kept, the new order behind it",
                detail);
    fuzz::check(db::withOrdering(result, other) == db::withOrdering(statement, other),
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
    const bool like = operatorCaption == QLatin1StringView("Contendo")
                      || operatorCaption == QLatin1StringView("Iniciado")
                      || operatorCaption == QLatin1StringView("Finalizado");
    const QString marker = QLatin1Char(':') + parameter;
    fuzz::check(condition.line.endsWith(like ? marker + QLatin1StringView(" ESCAPE '!'") : marker),
                "search: the value is a parameter", condition.line);
    QString value = condition.value;
    if (operatorCaption == QLatin1StringView("Contendo")
        || operatorCaption == QLatin1StringView("Finalizado"))
        value = value.mid(1);
    if (operatorCaption == QLatin1StringView("Contendo")
        || operatorCaption == QLatin1StringView("Iniciado"))
        value.chop(1);
    if (like) {
        // A typed escape character goes doubled, so that the server reads it as itself.
        fuzz::check(!QString(value).remove(QLatin1StringView("!!")).contains(QLatin1Char('!')),
                    "search: a typed escape character doubled", condition.value);
        value.replace(QLatin1StringView("!!"), QLatin1StringView("!"));
    }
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
        checkCondition(input);
        break;
    case 1:
        checkOrdering(input);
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
