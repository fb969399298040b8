/*
 * Creates an empty plant database on either backend and stores the hash of the role password.
 * initialize() chooses the path by location kind. Embedded plants get their files built through a
 * throwaway in-memory connection before the real one is opened. PostgreSQL plants are opened first
 * and then filled, in one transaction, with the bundled scripts and the seeded error texts. Each
 * multi-step write runs in a transaction that is rolled back on any exception, and the exception
 * is rethrown unchanged, so a failure leaves no partial schema and no half-replaced password.
 */
#include "session/PlantDatabase.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "platform/db/DatabaseError.h"
#include "platform/db/SecretStatement.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/db/embedded/RolePassword.h"
#include "session/SqlScript.h"

namespace plant {
namespace {

// The plant's scripts, compiled in beside this unit.
QString schemaScript(const char *fileName)
{
    // Builds a Qt resource path; runSqlScript throws when no such resource exists.
    return QStringLiteral(":/sql/session/schema/") + QLatin1StringView(fileName);
}

void exec(QSqlQuery &query)
{
    if (!query.exec())
        throw db::DatabaseError(db::errorText(query.lastError()));
}

// The six files are created by attaching them to a scratch connection and running the schema
// with schema-qualified names, exactly as the module's own connections will see them.
void createEmbeddedFiles(const db::DatabaseLocation &location)
{
    const QString folder = QDir(location.folder).absolutePath();
    if (!QDir().mkpath(folder))
        throw db::DatabaseError(QStringLiteral("cannot create the folder %1").arg(folder));

    // A fresh UUID keeps the scratch connection name from clashing with any connection already
    // registered with Qt.
    const QString name = QStringLiteral("pcp050-plant-init-")
                         + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(QStringLiteral(":memory:"));
        if (!database.open())
            throw db::DatabaseError(db::errorText(database.lastError()));
        try {
            // SQLite refuses ATTACH inside a transaction, so the files are attached before BEGIN;
            // the single transaction then covers all the attached files.
            db::attachPlantFiles(database, folder, db::PlantFiles::Create);
            runSqlStatement(database, QStringLiteral("BEGIN"));
            runSqlScript(database, schemaScript("tables_sqlite.sql"));
            runSqlScript(database, schemaScript("indexes_sqlite.sql"));
            runSqlStatement(database, QStringLiteral("COMMIT"));
        } catch (...) {
            // The result of the rollback is ignored, so the original error is the one rethrown.
            QSqlQuery(database).exec(QStringLiteral("ROLLBACK"));
            database.close();
            throw;
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Seeds the error texts from the embedded server's table, keeping whatever the plant's
// administrators have put there since.
void seedErrorTexts(QSqlDatabase &database)
{
    QSqlQuery count(database);
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM velto.erro_mensagem"));
    exec(count);
    // Any existing row means the table has already been seeded or edited, and it is left
    // untouched.
    if (count.next() && count.value(0).toLongLong() > 0)
        return;

    QSqlQuery insert(database);
    insert.prepare(QStringLiteral(
        "INSERT INTO velto.erro_mensagem (ordem, padrao, mensagem) VALUES (?, ?, ?)"));
    int order = 0;
    for (const db::embedded::ErrorText &text : db::embedded::errorTexts()) {
        // Orders run 10, 20, 30 for three texts, with nine free values between neighbours.
        order += 10;
        insert.addBindValue(order);
        insert.addBindValue(QString::fromUtf8(text.pattern));
        insert.addBindValue(QString::fromUtf8(text.message));
        exec(insert);
    }
}

void initializeServer(QSqlDatabase &database)
{
    if (!database.transaction())
        throw db::DatabaseError(db::errorText(database.lastError()));
    try {
        runSqlScript(database, schemaScript("tables_postgres.sql"));
        runSqlScript(database, schemaScript("routines_postgres.sql"));
        runSqlScript(database, schemaScript("session_rows_postgres.sql"));
        runSqlScript(database, schemaScript("indexes_postgres.sql"));
        // Seeding runs inside the same transaction as the scripts, so a failed seed also undoes
        // the schema.
        seedErrorTexts(database);
        runSqlScript(database, schemaScript("role_postgres.sql"));
        if (!database.commit())
            throw db::DatabaseError(db::errorText(database.lastError()));
    } catch (...) {
        database.rollback();
        throw;
    }
}

} // namespace

bool isServer(const QSqlDatabase &database)
{
    // Decided by the Qt driver alone: QPSQL means PostgreSQL, and any other driver counts as the
    // embedded server.
    return database.driverName() == QLatin1StringView("QPSQL");
}

QSqlDatabase initialize(const db::DatabaseLocation &location, const QString &connectionName)
{
    // The embedded files are finished before anything is registered under connectionName.
    if (location.kind == db::DatabaseLocation::Kind::Embedded) {
        createEmbeddedFiles(location);
        return db::openDatabase(location, connectionName);
    }
    QSqlDatabase database = db::openDatabase(location, connectionName);
    try {
        initializeServer(database);
    } catch (...) {
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return database;
}

void setRolePassword(QSqlDatabase &database, const QString &password)
{
    if (!database.transaction())
        throw db::DatabaseError(db::errorText(database.lastError()));
    try {
        QSqlQuery remove(database);
        // Deleting every row before inserting keeps at most one stored hash; an empty password
        // stops after the delete.
        remove.prepare(QStringLiteral("DELETE FROM velto.role_senha"));
        exec(remove);
        if (!password.isEmpty()) {
            // The password travels only as a value of its own, never as statement text; the
            // server hashes it with pgcrypto's bcrypt, the embedded plant with the system's,
            // which give the same kind of hash.
            if (isServer(database)) {
                db::runSecretStatement(database,
                                       QStringLiteral("INSERT INTO velto.role_senha (hash)"
                                                      " VALUES (velto.role_senha_hash(?))"),
                                       {password});
            } else {
                QSqlQuery insert(database);
                insert.prepare(QStringLiteral("INSERT INTO velto.role_senha (hash) VALUES (?)"));
                insert.addBindValue(db::embedded::hashRolePassword(password));
                exec(insert);
            }
        }
        // The delete and the insert commit together, so a failed insert keeps the previous hash.
        if (!database.commit())
            throw db::DatabaseError(db::errorText(database.lastError()));
    } catch (...) {
        database.rollback();
        throw;
    }
}

} // namespace plant
