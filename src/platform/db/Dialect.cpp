#include "platform/db/Dialect.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <optional>

#include "platform/db/DatabaseError.h"
#include "platform/db/SecretStatement.h"
#include "platform/db/StatementLexer.h"
#include "platform/db/embedded/EmbeddedServer.h"

namespace db {

namespace {

// The embedded server stores its dates as text, and a report reads one a row: Qt's parser by
// pattern costs some ten microseconds a call. The forms the server writes are read here by hand;
// anything else (or a date that does not exist) is left to the patterns.
struct IsoMoment
{
    QDate date;
    QTime time; // invalid when the text held a day alone
};

std::optional<IsoMoment> isoMoment(QStringView text)
{
    const auto digits = [text](qsizetype from, qsizetype count) {
        int number = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            number = number * 10 + (c - u'0');
        }
        return number;
    };
    const qsizetype size = text.size();
    if (size < 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const int year = digits(0, 4);
    const QDate date(year, digits(5, 2), digits(8, 2));
    // A year that is not four digits would read as one before the common era.
    if (year < 0 || !date.isValid())
        return std::nullopt;
    if (size == 10)
        return IsoMoment{date, {}};
    // "yyyy-MM-dd HH:mm[:ss[.zzz]]" or "yyyy-MM-ddTHH:mm:ss"
    const bool spaced = text[10] == u' ';
    if ((!spaced && text[10] != u'T') || (size != 16 && size != 19 && size != 23)
        || (!spaced && size != 19) || text[13] != u':')
        return std::nullopt;
    const int seconds = size >= 19 && text[16] == u':' ? digits(17, 2) : (size == 16 ? 0 : -1);
    const int millis = size == 23 && text[19] == u'.' ? digits(20, 3) : (size == 23 ? -1 : 0);
    const QTime time(digits(11, 2), digits(14, 2), seconds, millis);
    if (!time.isValid())
        return std::nullopt;
    return IsoMoment{date, time};
}

// The embedded server: SQLite with the suite's routines registered as functions. A routine
// "A.B.C" is the function "a_b_c", since SQLite functions have no schema.
class SqliteDialect final : public Dialect
{
public:
    Kind kind() const override { return Kind::Sqlite; }

    QString serverClockQuery() const override
    {
        return QStringLiteral("SELECT %1 AS \"Data\"").arg(functionCall("VELTO.SYSDATE"));
    }

    QString databaseUserQuery() const override
    {
        return QStringLiteral("SELECT %1 AS \"USER\"").arg(functionCall("VELTO.USER"));
    }

    QString routineName(const QString &suiteName) const override
    {
        return suiteName.toLower().replace(QLatin1Char('.'), QLatin1Char('_'));
    }

    QString stringAggregate(const QString &expression, const QString &separator,
                            const QString &orderBy) const override
    {
        // group_concat has no ORDER BY of its own before 3.44; callers feed it ordered rows.
        Q_UNUSED(orderBy)
        return QStringLiteral("group_concat(%1, %2)").arg(expression, separator);
    }

    // SQLite functions have no schema: the plant's own are registered on the connection under
    // their bare names, which no file the plant holds can replace.
    QString serverStatement(const QString &statement) const override
    {
        static const QRegularExpression
            qualified(QStringLiteral("\\bvelto\\s*\\.\\s*(pcp_round|pcp_upper|pcp_lower)\\s*\\("),
                      QRegularExpression::CaseInsensitiveOption);
        QString text;
        text.reserve(statement.size());
        StatementLexer lexer(statement);
        for (StatementLexer::Token token = lexer.next(); token.kind != StatementLexer::Kind::End;
             token = lexer.next()) {
            if (token.kind == StatementLexer::Kind::Text)
                text += token.text.toString().replace(qualified, QStringLiteral("\\1("));
            else
                text += token.text;
        }
        return text;
    }

    void prepare(QSqlDatabase &database) const override { embedded::install(database); }
    void release(QSqlDatabase &database) const override { embedded::uninstall(database); }
};

// PostgreSQL: a routine "A.B.C" lives in schema "a" as function "b_c"; procedures are functions
// returning void, so every call is a SELECT.
class PostgresDialect final : public Dialect
{
public:
    Kind kind() const override { return Kind::Postgres; }

    QString serverClockQuery() const override
    {
        return QStringLiteral("SELECT LOCALTIMESTAMP(0) AS \"Data\"");
    }

    QString databaseUserQuery() const override
    {
        // session_user: after the role is enabled current_user names the role, not the person.
        return QStringLiteral("SELECT CAST(session_user AS TEXT) AS \"USER\"");
    }

    QString routineName(const QString &suiteName) const override
    {
        QStringList parts = suiteName.toLower().split(QLatin1Char('.'));
        if (parts.size() < 2)
            return parts.join(QString());
        const QString schema = parts.takeFirst();
        return schema + QLatin1Char('.') + parts.join(QLatin1Char('_'));
    }

    QString stringAggregate(const QString &expression, const QString &separator,
                            const QString &orderBy) const override
    {
        const QString order = orderBy.isEmpty() ? QString()
                                                : QStringLiteral(" ORDER BY ") + orderBy;
        return QStringLiteral("string_agg(CAST(%1 AS TEXT), %2%3)")
            .arg(expression, separator, order);
    }

    void prepare(QSqlDatabase &database) const override { Q_UNUSED(database) }
    void release(QSqlDatabase &database) const override { Q_UNUSED(database) }
};

} // namespace

const Dialect &Dialect::sqlite()
{
    static const SqliteDialect dialect;
    return dialect;
}

const Dialect &Dialect::postgres()
{
    static const PostgresDialect dialect;
    return dialect;
}

const Dialect &Dialect::of(const QSqlDatabase &database)
{
    const QString driver = database.driverName();
    if (driver == QLatin1StringView("QSQLITE"))
        return sqlite();
    if (driver == QLatin1StringView("QPSQL"))
        return postgres();
    throw DatabaseError(QStringLiteral("Unsupported database driver \"%1\"").arg(driver));
}

QString Dialect::functionCall(const QString &suiteName, const QStringList &arguments) const
{
    return routineName(suiteName) + QLatin1Char('(') + arguments.join(QStringLiteral(", "))
           + QLatin1Char(')');
}

QString Dialect::procedureCall(const QString &suiteName, const QStringList &arguments) const
{
    return QStringLiteral("SELECT ") + functionCall(suiteName, arguments);
}

void Dialect::enableRole(QSqlDatabase &database, const QString &password) const
{
    runSecretStatement(database,
                       QStringLiteral("SELECT ")
                           + functionCall(QStringLiteral("VELTO.ENABLE_ROLE"),
                                          {QStringLiteral("?")}),
                       {password});
}

QVariant Dialect::dateTimeParameter(const QDateTime &value) const
{
    // Plant date-times carry no zone. A PostgreSQL driver would send a QDateTime as an instant
    // in UTC, which the server moves into its own zone; the wall-clock text travels unchanged
    // on both servers and takes the type of the column it meets.
    if (!value.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime Dialect::readDateTime(const QVariant &value) const
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    if (const std::optional<IsoMoment> moment = isoMoment(text))
        return moment->time.isValid() ? QDateTime(moment->date, moment->time)
                                      : moment->date.startOfDay();
    for (const char *pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                                "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime parsed = QDateTime::fromString(text, QLatin1StringView(pattern));
        if (parsed.isValid())
            return parsed;
    }
    return {};
}

QDate Dialect::readDate(const QVariant &value) const
{
    // A local date-time costs a time-zone lookup; a day alone needs none.
    if (value.metaType().id() == QMetaType::QString) {
        if (const std::optional<IsoMoment> moment = isoMoment(value.toString().trimmed()))
            return moment->date;
    }
    return readDateTime(value).date();
}

} // namespace db
