#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "platform/db/DatabaseLocation.h"

namespace testsupport {

enum class Backend { Sqlite, Postgres };

QString backendName(Backend backend); // "sqlite", "postgres"

// The locale a new PostgreSQL database is created with. Case folding and text order must not
// depend on it. The embedded server has no locale: it ignores the choice.
enum class ServerLocale {
    Cluster,      // the test cluster's own, C.UTF-8
    C,            // LC_COLLATE and LC_CTYPE "C": upper() folds only A to Z
    IcuPortuguese // ICU's pt-BR: "Ábaco" sorts between "abacate" and "banana"
};

// A fresh, empty database for one test: an empty embedded folder (no files yet) inside a
// temporary folder of its own, or a new database in the throwaway PostgreSQL cluster that
// `./run test` starts (PCP050_TEST_PG_URI). Without that cluster a Postgres fixture fails the
// test; it never skips.
class FreshDatabase
{
public:
    explicit FreshDatabase(Backend backend, ServerLocale locale = ServerLocale::Cluster);
    ~FreshDatabase();

    Backend backend() const { return m_backend; }
    // The folder or URI, as given to `pcp050 --db`.
    QString locationText() const { return m_locationText; }
    db::DatabaseLocation location() const { return db::DatabaseLocation::parse(m_locationText); }

private:
    Backend m_backend;
    QString m_locationText;
    QString m_pgDatabase;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A login role of its own in the PostgreSQL test cluster, for the length of one test: neither a
// superuser (who is a member of every role) nor a member of velto_user. The cluster trusts
// every local login, so it needs no password.
class LoginRole
{
public:
    LoginRole();
    ~LoginRole();

    QString name() const { return m_name; }

private:
    QString m_name;
};

// Runs one statement as the test cluster's administrator, on its maintenance database. Throws
// std::runtime_error.
void administer(const QString &statement);

// The names of the rows in the suite's session table, in order.
QStringList sessionRowNames(QSqlDatabase &database);

// The table that holds the rows shown under `name` ("schema.table"): the name itself, or, on
// PostgreSQL, the table behind a view that shows each session only its own rows. For tests that
// hang a trigger on the rows or look at every session's rows at once.
QString rowTable(QSqlDatabase &database, const QString &name);

// Closes and forgets the Qt connection `name`, when there is one.
void dropConnection(const QString &name);

// Adds one data row per backend to the current _data() table, named "sqlite"/"postgres", in a
// column "backend" of type testsupport::Backend. Rows are added as "<prefix>:<backend>".
void addBackendColumn();
void addBackendRows(const char *prefix = nullptr);

// For tests on text: the embedded server and PostgreSQL under each of its locales, in columns
// "backend" and "locale", rows "sqlite", "postgres", "postgres-c", "postgres-icu" (behind
// "<prefix>:" when a prefix is given).
struct TextServer
{
    Backend backend;
    ServerLocale locale;
    const char *name;
};
QList<TextServer> textServers();
void addTextServerColumns();
void addTextServerRows(const char *prefix = nullptr);

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::Backend)
Q_DECLARE_METATYPE(testsupport::ServerLocale)
