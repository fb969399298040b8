#include "platform/db/StatementLines.h"

#include "platform/db/CaseMapping.h"

#include <stdexcept>

namespace db {

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7f;
}

QString trimBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool isLikeOperator(const QString &operatorCaption)
{
    return operatorCaption == QLatin1StringView("Contendo")
           || operatorCaption == QLatin1StringView("Iniciado")
           || operatorCaption == QLatin1StringView("Finalizado");
}

// Letter by letter with the one-to-one case mapping, as the servers fold the column side.
QString foldLetters(const QString &text, bool upper)
{
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const char32_t mapped = upper ? upperCaseLetter(c) : lowerCaseLetter(c);
        const auto units = QChar::fromUcs4(mapped);
        folded.append(QStringView(units.chars, units.size()));
    }
    return folded;
}

} // namespace

QString whereMarker()
{
    return QStringLiteral("/* Clausula WHERE */");
}

QString orderByMarker()
{
    return QStringLiteral("/* Clausula ORDER BY */");
}

int lastLineHolding(const QStringList &lines, const QString &marker)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(marker))
            return int(i);
    }
    return -1;
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1StringView("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString orderByLine(const QString &fieldName)
{
    return QLatin1StringView("ORDER BY ") + quoteIdentifier(fieldName);
}

QStringList pickListStatement(const QString &innerSql, const QString &orderField)
{
    QStringList lines{QStringLiteral("SELECT * FROM ("), innerSql, QStringLiteral(") T"),
                      whereMarker(), orderByMarker()};
    const QString order = orderField.trimmed();
    if (!order.isEmpty())
        lines.append(orderByLine(order));
    return lines;
}

QStringList withOrdering(const QStringList &lines, const QString &fieldName)
{
    QStringList result = lines;
    const int orderAt = lastLineHolding(result, orderByMarker());
    if (orderAt >= 0)
        result.erase(result.begin() + orderAt, result.end());
    else
        result.append(whereMarker());
    result.append(orderByMarker());
    result.append(orderByLine(fieldName));
    return result;
}

QStringList withCondition(const QStringList &lines, const QString &conditionLine)
{
    QStringList result = lines;
    const int whereAt = lastLineHolding(result, whereMarker());
    int orderAt = lastLineHolding(result, orderByMarker());
    int insertAt = 0;
    if (whereAt >= 0) {
        // An ordering marker in front of the condition would not bound it: the condition then
        // runs to the end of the statement.
        const int end = orderAt > whereAt ? orderAt : int(result.size());
        result.erase(result.begin() + whereAt, result.begin() + end);
        insertAt = whereAt;
    } else {
        insertAt = orderAt >= 0 ? orderAt : int(result.size());
    }
    result.insert(insertAt, whereMarker());
    result.insert(insertAt + 1, conditionLine);
    return result;
}

QStringList searchOperators()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

Predicate searchPredicate(const QString &operatorCaption, const QString &term,
                          const QString &parameterName)
{
    const QString value = trimBlanksAndControls(term);
    const QString marker = QLatin1Char(':') + parameterName;
    if (isLikeOperator(operatorCaption)) {
        // PostgreSQL takes a backslash as LIKE's escape character unless told otherwise, SQLite
        // has none: naming one makes both servers read the pattern alike, a typed backslash a
        // plain character. The escape is '!' rather than a backslash, which a server with
        // standard_conforming_strings off would read as opening a literal; a typed '!' is
        // doubled so that it stays a plain character too.
        const QString comparison = QLatin1StringView("LIKE ") + marker
                                   + QLatin1StringView(" ESCAPE '!'");
        const QString pattern = QString(value).replace(QLatin1Char('!'), QLatin1StringView("!!"));
        const QString percent = QStringLiteral("%");
        if (operatorCaption == QLatin1StringView("Contendo"))
            return {comparison, percent + pattern + percent};
        if (operatorCaption == QLatin1StringView("Iniciado"))
            return {comparison, pattern + percent};
        return {comparison, percent + pattern};
    }
    static const QStringList plain{QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                   QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    if (plain.contains(operatorCaption))
        return {operatorCaption + QLatin1Char(' ') + marker, value};
    throw std::invalid_argument("unknown search operator: " + operatorCaption.toStdString());
}

QString foldSearchText(const QString &text, LetterCase letterCase)
{
    // Every letter is folded, accented ones included: a Portuguese word typed in small letters
    // must find its capitalised spelling ("pão" finds "PÃO"). The servers fold the column the
    // same way (the embedded one through its own UPPER and LOWER).
    switch (letterCase) {
    case LetterCase::Upper:
        return foldLetters(text, true);
    case LetterCase::Lower:
        return foldLetters(text, false);
    case LetterCase::AsTyped:
        break;
    }
    return text;
}

QString searchColumnExpression(const QString &fieldName, LetterCase letterCase,
                               const QString &operatorCaption)
{
    const QString column = quoteIdentifier(fieldName);
    const QString asText = QLatin1StringView("CAST(") + column + QLatin1StringView(" AS VARCHAR)");
    switch (letterCase) {
    case LetterCase::Upper:
        return QLatin1StringView("VELTO.PCP_UPPER(") + asText + QLatin1Char(')');
    case LetterCase::Lower:
        return QLatin1StringView("VELTO.PCP_LOWER(") + asText + QLatin1Char(')');
    case LetterCase::AsTyped:
        break;
    }
    return isLikeOperator(operatorCaption) ? asText : column;
}

SearchCondition searchCondition(const QString &fieldName, LetterCase letterCase,
                                const QString &operatorCaption, const QString &text,
                                const QString &parameterName)
{
    const Predicate predicate = searchPredicate(operatorCaption, foldSearchText(text, letterCase),
                                                parameterName);
    SearchCondition condition;
    condition.line = QLatin1StringView("WHERE ")
                     + searchColumnExpression(fieldName, letterCase, operatorCaption)
                     + QLatin1Char(' ') + predicate.comparison;
    condition.parameterName = parameterName;
    condition.value = predicate.value;
    return condition;
}

} // namespace db
