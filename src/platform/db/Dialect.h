#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

// The few server-specific pieces of SQL. Everything else the module runs is portable SQL that
// both SQLite and PostgreSQL accept unchanged.
//
// Server routines are named as the suite names them ("VELTO.PKG_VELTO.GET_EMPRESA", any case);
// each dialect maps that name onto the object it really is on its server.
class Dialect
{
public:
    enum class Kind { Sqlite, Postgres };

    virtual ~Dialect() = default;

    virtual Kind kind() const = 0;

    // The dialect of an open or closed connection, by its driver.
    static const Dialect &of(const QSqlDatabase &database);
    static const Dialect &sqlite();
    static const Dialect &postgres();

    // One row, one column named "Data": the server's current date and time.
    virtual QString serverClockQuery() const = 0;
    // One row, one column named "USER": the database user of the session.
    virtual QString databaseUserQuery() const = 0;

    // The physical name of a server routine, for use inside a statement.
    virtual QString routineName(const QString &suiteName) const = 0;
    // An expression calling a server function with the given argument expressions
    // (usually parameter markers such as ":empresa").
    QString functionCall(const QString &suiteName, const QStringList &arguments = {}) const;
    // A statement that runs a server procedure.
    virtual QString procedureCall(const QString &suiteName,
                                  const QStringList &arguments = {}) const;

    // An aggregate joining `expression` over a group with `separator`, in `orderBy` order.
    virtual QString stringAggregate(const QString &expression, const QString &separator,
                                    const QString &orderBy) const = 0;

    // A statement as this server takes it. Statements call the plant's own functions
    // (pcp_round, pcp_upper, pcp_lower) by their schema, "velto.pcp_round(...)", so that on
    // PostgreSQL no schema earlier on a session's search path can put a same-named function in
    // front of them. `statement` is as Query sends it: no comments, "?" markers.
    virtual QString serverStatement(const QString &statement) const { return statement; }

    // Switches the suite's role on for the session. The password reaches the server only as a
    // value of its own (runSecretStatement), never as text of a statement. Throws DatabaseError
    // when the server refuses it.
    void enableRole(QSqlDatabase &database, const QString &password) const;

    // How date-times travel to and from this server.
    virtual QVariant dateTimeParameter(const QDateTime &value) const;
    virtual QDateTime readDateTime(const QVariant &value) const;
    // The day of a value readDateTime() reads.
    QDate readDate(const QVariant &value) const;

    // Work every new or borrowed connection needs before the module runs statements on it
    // (the embedded server registers its routines here). Safe to call more than once.
    virtual void prepare(QSqlDatabase &database) const = 0;
    // Undoes prepare() on a borrowed connection that the module lets go of for good.
    virtual void release(QSqlDatabase &database) const = 0;
};

} // namespace db
