#pragma once

#include <stdexcept>

#include <QString>

class QSqlError;

namespace db {

// What a failed statement or connection says: the database's own text when it gave one (what
// the error dialog looks up), else the driver's, without the line ends servers put around it.
QString errorText(const QSqlError &error);

// A failure reported by the database or by the access layer. The message is the database's own
// text (what the error dialog looks up); it never carries a password.
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace db
