#pragma once

#include <QObject>
#include <QString>

namespace db {
class Connection;
}

namespace session {

// Gives a registered database connection a place in its owner's object tree, under the
// component name the screens know it by ("Database1"). Destroying the component closes the
// connection (a borrowed handle is let go, never closed) and removes it from the registry.
class DatabaseComponent : public QObject
{
    Q_OBJECT

public:
    DatabaseComponent(const QString &alias, QObject *parent = nullptr);
    ~DatabaseComponent() override;
    Q_DISABLE_COPY(DatabaseComponent)

    db::Connection &connection() const { return *m_connection; }
    QString alias() const { return m_alias; }

private:
    QString m_alias;
    db::Connection *m_connection;
};

} // namespace session
