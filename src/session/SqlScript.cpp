/*
 * Splits SQL scripts into statements with a single left-to-right scanner and runs them in order.
 * splitSqlStatements() copies characters into the current statement and drops comments. It takes
 * quoted texts and dollar-quoted bodies whole, so their semicolons never split. runSqlScript()
 * reads a resource as UTF-8 and passes each piece to runSqlStatement(), stopping at the first
 * failure.
 */
#include "session/SqlScript.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/db/DatabaseError.h"

namespace plant {
namespace {

// The tag of a dollar quote starting at `at` ("$$" or "$name$"), or an empty text.
QString dollarTag(const QString &script, qsizetype at)
{
    // Scans letters, digits and '_' after the '$'. "$$" gives "$$" and "$body$" gives "$body$".
    // "$1$" gives nothing because a tag may not start with a digit, so positional parameters such
    // as $1 stay plain text.
    qsizetype end = at + 1;
    while (end < script.size()
           && (script.at(end).isLetterOrNumber() || script.at(end) == QLatin1Char('_')))
        ++end;
    if (end < script.size() && script.at(end) == QLatin1Char('$')
        && !(end > at + 1 && script.at(at + 1).isDigit()))
        return script.mid(at, end - at + 1);
    return {};
}

} // namespace

QStringList splitSqlStatements(const QString &script)
{
    QStringList statements;
    QString current;
    const auto finish = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            statements << statement;
        current.clear();
    };

    qsizetype i = 0;
    while (i < script.size()) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < script.size() ? script.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            // The newline itself is kept, so the text after the comment stays on its own line.
            i = end < 0 ? script.size() : end;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1StringView("*/"), i + 2);
            i = end < 0 ? script.size() : end + 2;
            // A space stands in for the comment so that the words on either side do not join.
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside is just the quote character again, so scanning on to the
            // next quote and continuing from there handles it.
            const qsizetype end = script.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the script into the current statement.
            const qsizetype stop = end < 0 ? script.size() : end + 1;
            current += script.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('$')) {
            const QString tag = dollarTag(script, i);
            if (!tag.isEmpty()) {
                // The search starts after the opening tag, so "$$" cannot match itself.
                const qsizetype end = script.indexOf(tag, i + tag.size());
                const qsizetype stop = end < 0 ? script.size() : end + tag.size();
                current += script.mid(i, stop - i);
                i = stop;
                continue;
            }
        }
        if (c == QLatin1Char(';')) {
            finish();
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // Flushes the text after the last semicolon; finish() drops it when it is only whitespace.
    finish();
    return statements;
}

void runSqlStatement(QSqlDatabase &database, const QString &statement)
{
    QSqlQuery query(database);
    if (!query.exec(statement))
        throw db::DatabaseError(db::errorText(query.lastError()));
}

void runSqlScript(QSqlDatabase &database, const QString &resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw db::DatabaseError(QStringLiteral("script not found: %1").arg(resourcePath));
    const QString script = QString::fromUtf8(file.readAll());
    for (const QString &statement : splitSqlStatements(script))
        runSqlStatement(database, statement);
}

} // namespace plant
