/*
 * Rewrites a pick list's statement for a title click and reopens its query on it.
 * titleSortedStatement splits the text at the first "where" and the first "order by" found in a
 * lower-case copy, giving a head, a condition and the old ordering. It then rebuilds the text from
 * the head, the trimmed condition and a new order by on the clicked field. sortOnTitle joins the
 * query's lines with CR LF, swaps in the rewritten text, gives each parameter back its value by
 * name and reopens; on failure it reopens the old lines the same way.
 */
#include "lookup/TitleSort.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

#include <utility>

#include "lookup/PickListForm.h"
#include "platform/db/Query.h"
#include "platform/db/StatementLines.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SilentAbort.h"

namespace {

constexpr int whereLength = 5;     // "where"
constexpr int orderByLength = 8;   // "order by"
constexpr int lineBreakLength = 2; // CR LF

// From `from` up to the statement's closing line break.
QString tail(const QString &text, qsizetype from)
{
    // The qMax keeps the length at zero when `from` lies in the closing line break or past the
    // end. Example: "select * from t where x=1\r\n" (27 characters) with from 22 takes 27-2-22 = 3
    // characters, "x=1".
    return text.mid(from, qMax<qsizetype>(0, text.size() - lineBreakLength - from));
}

} // namespace

QString filterErrorText()
{
    return QStringLiteral("Erro no filtro!");
}

QString titleSortedStatement(const QString &statement, const QString &fieldName)
{
    const QString lower = statement.toLower();
    const qsizetype where = lower.indexOf(QLatin1StringView("where"));
    const qsizetype orderBy = lower.indexOf(QLatin1StringView("order by"));
    // The keyword and the blank after it are left behind.
    const qsizetype conditionStart = where + whereLength + 1;
    const qsizetype orderingStart = orderBy + orderByLength + 1;

    QString head = statement;
    QString condition;
    QString ordering;
    if (where >= 0 && orderBy < 0) {
        condition = tail(statement, conditionStart);
        head = statement.left(where);
    } else if (where < 0 && orderBy >= 0) {
        ordering = tail(statement, orderingStart);
        head = statement.left(orderBy);
    } else if (where >= 0 && orderBy >= 0) {
        // The condition is the text between the two keywords; an order by placed before the where
        // gives a negative length, which is clamped to an empty condition.
        condition = statement.mid(conditionStart, qMax<qsizetype>(0, orderBy - conditionStart));
        ordering = tail(statement, orderingStart);
        head = statement.left(where);
    }

    QString sorted = head;
    if (!condition.isEmpty())
        sorted += QLatin1StringView(" where ") + condition.trimmed();

    const QString quoted = db::quoteIdentifier(fieldName);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    const QString descending = QStringLiteral(" DESC /* ORDER DESC */");
    // Ascending unless the statement already holds this field's ascending ordering with its
    // marker, so repeated clicks alternate ASC, DESC, ASC.
    const QString direction = statement.contains(QLatin1StringView(" order by ") + quoted
                                                 + ascending)
                                  ? descending
                                  : ascending;
    if (ordering != quoted)
        sorted += QLatin1StringView(" order by ") + quoted + direction;
    return sorted;
}

void sortOnTitle(db::Query &query, const QString &fieldName)
{
    PickListForm::WaitCursor cursor;
    const QStringList oldLines = query.sql();
    QString statement;
    for (const QString &line : oldLines)
        statement += line + QLatin1StringView("\r\n");
    // Values are captured by name before setSql so they can be written back afterwards; a name the
    // new statement no longer has is skipped, and names are compared without regard to case.
    QVector<std::pair<QString, QVariant>> parameters;
    for (int i = 0; i < query.paramCount(); ++i)
        parameters.append({query.param(i).name(), query.param(i).value()});

    const auto restoreParameters = [&] {
        for (const auto &[name, value] : std::as_const(parameters)) {
            if (query.paramNames().contains(name, Qt::CaseInsensitive))
                query.paramByName(name).setValue(value);
        }
    };
    query.setSql(QStringList{titleSortedStatement(statement, fieldName)});
    restoreParameters();
    try {
        query.close();
        query.open();
    } catch (const std::exception &) {
        // The wait cursor is restored before the message box. The old lines and their values are
        // reopened so the list stays usable, and abortSilently then ends the action.
        cursor.restore();
        ui::Dialogs::error(filterErrorText());
        query.setSql(oldLines);
        restoreParameters();
        query.close();
        query.open();
        ui::abortSilently();
    }
}
