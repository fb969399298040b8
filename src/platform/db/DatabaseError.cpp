#include "platform/db/DatabaseError.h"

#include <QSqlError>

namespace db {

QString errorText(const QSqlError &error)
{
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.text().trimmed() : database;
}

} // namespace db
