#pragma once

#include <functional>

#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace db {

// The alias every query of the module runs on. A literal, so that code running while the library
// is being loaded (the module's start-up builds the shared dialogs then) never sees it unset.
inline constexpr QLatin1StringView DataBaseAlias("Data_Base");

class Dialect;
class Query;

// The value of `name` in a list of "NAME=value" lines: the first line whose name, blanks around
// it aside, matches without regard to letter case; null when none does. The value is taken as
// written.
QString parameterValue(const QStringList &lines, const QString &name);

// A named connection that queries find by its alias ("Data_Base", in any letter case).
//
// It runs on whatever it currently is: a connection borrowed from the host (a copy of the host's
// QSqlDatabase: same session, never closed by us), or, when nothing is attached, a connection of
// its own opened on demand from its parameter list, after which the after-connect hook runs.
class Connection
{
public:
    using Opener
        = std::function<QSqlDatabase(const QStringList &parameters, const QString &connectionName)>;
    using AfterConnect = std::function<void()>;

    // The registry. Aliases are matched without regard to letter case.
    static Connection &create(const QString &alias);
    static Connection *find(const QString &alias);
    static Connection &byName(const QString &alias); // throws DatabaseError when unknown
    static void remove(const QString &alias);

    QString alias() const { return m_alias; }

    // The connection statements run on; opens the own connection when nothing is attached.
    QSqlDatabase database();
    const Dialect &dialect();

    // Borrowing. Attaching does not count as connecting: the after-connect hook does not run.
    void attach(const QSqlDatabase &borrowed);
    void detach();
    bool isAttached() const { return m_attached; }
    // Whether statements can run without connecting first.
    bool isConnected() const;

    // Closes every query open on this connection, then lets go of the borrowed handle or closes
    // the own connection.
    void close();
    // Closes for good: a borrowed connection also loses what prepare() put on it (the embedded
    // server's routines and their session state), so the host keeps no code of ours.
    void release();

    // The parameter list ("NAME=value" lines). It can be replaced only while detached.
    QStringList parameters() const { return m_parameters; }
    void setParameters(const QStringList &lines);
    // Value of a parameter, its name matched without regard to letter case; null when absent.
    QString parameter(const QString &name) const;

    void setOpener(Opener opener) { m_opener = std::move(opener); }
    void setAfterConnect(AfterConnect hook) { m_afterConnect = std::move(hook); }

    // Queries register while open so that close() can close them.
    void registerOpenQuery(Query *query);
    void unregisterOpenQuery(Query *query);
    // Forgets the open queries without closing them, for when their owners can no longer be
    // told (the application has ended).
    void forgetOpenQueries() { m_openQueries.clear(); }

private:
    explicit Connection(const QString &alias);
    ~Connection();
    Q_DISABLE_COPY(Connection)

    void openOwn();

    QString m_alias;
    QString m_ownName;
    QSqlDatabase m_database;
    bool m_attached = false;
    bool m_ownOpen = false;
    QStringList m_parameters;
    Opener m_opener;
    AfterConnect m_afterConnect;
    QList<QPointer<Query>> m_openQueries;
};

} // namespace db
