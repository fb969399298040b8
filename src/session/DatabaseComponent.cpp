#include "session/DatabaseComponent.h"

#include "platform/db/Connection.h"

namespace session {

DatabaseComponent::DatabaseComponent(const QString &alias, QObject *parent)
    : QObject(parent)
    , m_alias(alias)
    , m_connection(&db::Connection::create(alias))
{}

DatabaseComponent::~DatabaseComponent()
{
    // Nothing may leave a destructor; a connection that fails to close is dropped all the same.
    try {
        m_connection->release();
    } catch (...) {
    }
    db::Connection::remove(m_alias);
}

} // namespace session
