#pragma once

#include <QString>

namespace db::embedded {

// The embedded plant keeps the password of the role velto_user as a bcrypt hash (libcrypt's,
// the same kind PostgreSQL's pgcrypto makes): salted and slow to guess against, also for
// someone who has copied the plant's files.

// A new hash of `password` under a fresh random salt. Throws db::DatabaseError when the system
// offers no bcrypt.
QString hashRolePassword(const QString &password);

// Whether `password` is the one `hash` was made from. A hash that is not bcrypt matches nothing.
bool rolePasswordMatches(const QString &password, const QString &hash);

} // namespace db::embedded
