#include "platform/db/embedded/RolePassword.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <crypt.h>

#include <memory>

#include "platform/db/DatabaseError.h"

namespace db::embedded {
namespace {

// 2^10 rounds: about a tenth of a second per check, paid once per connection.
constexpr unsigned long bcryptCost = 10;

bool isBcrypt(const QByteArray &hash)
{
    return hash.size() == 60 && hash.startsWith("$2") && hash.at(3) == '$';
}

// The hash of `password` under the salt and cost `setting` names; empty on failure.
QByteArray bcrypt(const QByteArray &password, const QByteArray &setting)
{
    // crypt_data is large; crypt_rn leaves no state behind between calls.
    auto data = std::make_unique<crypt_data>();
    const char *hash = crypt_rn(password.constData(), setting.constData(), data.get(),
                                int(sizeof(crypt_data)));
    if (!hash || hash[0] == '*')
        return {};
    return QByteArray(hash);
}

// Compares every byte, so the time taken says nothing about where two hashes part.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace

QString hashRolePassword(const QString &password)
{
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$2b$", bcryptCost, reinterpret_cast<const char *>(random),
                          int(sizeof random), setting, int(sizeof setting))) {
        throw DatabaseError(QStringLiteral("bcrypt is not available on this system"));
    }
    const QByteArray hash = bcrypt(password.toUtf8(), setting);
    if (!isBcrypt(hash))
        throw DatabaseError(QStringLiteral("bcrypt is not available on this system"));
    return QString::fromLatin1(hash);
}

bool rolePasswordMatches(const QString &password, const QString &hash)
{
    const QByteArray stored = hash.toLatin1();
    if (!isBcrypt(stored))
        return false;
    return sameBytes(bcrypt(password.toUtf8(), stored), stored);
}

} // namespace db::embedded
