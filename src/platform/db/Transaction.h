#pragma once

#include <QSqlDatabase>
#include <QString>

namespace db {

// A few statements that must take effect together or not at all, on a connection the module may
// share with its host. The unit begins where the connection stands: in autocommit as a
// transaction of its own, which on the embedded server takes the plant's write lock at once, so
// no other process writes between what the unit reads and what it changes; inside the host's
// transaction as a savepoint, so that the host's commit still decides. A unit left without
// commit() is undone.
class Transaction
{
public:
    // Begins on the named connection ("Data_Base"). Throws DatabaseError.
    explicit Transaction(const QString &connectionName);
    ~Transaction();
    Q_DISABLE_COPY(Transaction)

    void commit(); // throws DatabaseError; the unit is then undone

private:
    void run(const QString &statement);
    void undo() noexcept;

    QSqlDatabase m_database;
    bool m_savepoint = false;
    bool m_open = false;
};

} // namespace db
