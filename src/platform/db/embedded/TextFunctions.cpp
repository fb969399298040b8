#include "platform/db/embedded/TextFunctions.h"
#include "platform/db/CaseMapping.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <mutex>
#include <unordered_map>

namespace db::embedded {

namespace {

sqlite3 *sqliteHandle(const QSqlDatabase &database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

enum class Fold { Upper, Lower };

template<Fold fold>
char32_t foldCodePoint(char32_t c)
{
    return fold == Fold::Upper ? upperCaseLetter(c) : lowerCaseLetter(c);
}

// Decodes the UTF-8 sequence at text[i] and steps over it; -1 for a malformed one.
int decode(const unsigned char *text, int size, int &i)
{
    const unsigned char lead = text[i];
    int length = 0;
    int c = 0;
    if (lead >= 0xf0 && lead < 0xf8) {
        length = 4;
        c = lead & 0x07;
    } else if (lead >= 0xe0 && lead < 0xf0) {
        length = 3;
        c = lead & 0x0f;
    } else if (lead >= 0xc0 && lead < 0xe0) {
        length = 2;
        c = lead & 0x1f;
    }
    if (length == 0 || i + length > size)
        return -1;
    for (int k = 1; k < length; ++k) {
        if ((text[i + k] & 0xc0) != 0x80)
            return -1;
        c = (c << 6) | (text[i + k] & 0x3f);
    }
    i += length;
    return c;
}

int encode(char32_t c, unsigned char *out)
{
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xc0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3f));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xe0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3f));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xf0 | (c >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3f));
    out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3f));
    return 4;
}

// Letter by letter, with the one-to-one case mapping all servers use (so "ß" stays "ß"),
// straight from UTF-8 to UTF-8: this runs once per row of a search.
template<Fold fold>
void foldText(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const auto *text = sqlite3_value_text(arguments[0]);
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    const int size = sqlite3_value_bytes(arguments[0]);
    // A folded letter takes at most one byte more than its two- or three-byte original.
    auto *folded = static_cast<unsigned char *>(sqlite3_malloc(size + size / 2 + 4));
    if (!folded) {
        sqlite3_result_error_nomem(context);
        return;
    }
    int length = 0;
    for (int i = 0; i < size;) {
        const unsigned char byte = text[i];
        if (byte < 0x80) {
            if (fold == Fold::Upper)
                folded[length++] = byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte;
            else
                folded[length++] = byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
            ++i;
            continue;
        }
        const int c = decode(text, size, i);
        if (c < 0) {
            // Not UTF-8: the byte is kept as it is.
            folded[length++] = byte;
            ++i;
            continue;
        }
        length += encode(foldCodePoint<fold>(char32_t(c)), folded + length);
    }
    sqlite3_result_text(context, reinterpret_cast<char *>(folded), length, sqlite3_free);
}

// SQLite cannot be asked for its case_sensitive_like setting, only for what LIKE does: the
// host's setting is read that way before ours replaces it, and given back when we let go.
bool likeIsCaseSensitive(QSqlDatabase &database)
{
    QSqlQuery probe(database);
    return probe.exec(QStringLiteral("SELECT 'a' LIKE 'A'")) && probe.next()
           && probe.value(0).toInt() == 0;
}

std::mutex &hostLikeMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<sqlite3 *, bool> &hostLikeCaseSensitive()
{
    static std::unordered_map<sqlite3 *, bool> settings;
    return settings;
}

} // namespace

void installTextFunctions(QSqlDatabase &database)
{
    sqlite3 *handle = sqliteHandle(database);
    if (!handle)
        return;
    {
        const std::lock_guard lock(hostLikeMutex());
        // A second install must not take our own setting for the host's.
        hostLikeCaseSensitive().try_emplace(handle, likeIsCaseSensitive(database));
    }
    QSqlQuery pragma(database);
    pragma.exec(QStringLiteral("PRAGMA case_sensitive_like = ON"));
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(handle, "pcp_upper", 1, flags, nullptr, foldText<Fold::Upper>,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "pcp_lower", 1, flags, nullptr, foldText<Fold::Lower>,
                               nullptr, nullptr, nullptr);
}

void uninstallTextFunctions(QSqlDatabase &database)
{
    sqlite3 *handle = sqliteHandle(database);
    if (!handle)
        return;
    for (const char *name : {"pcp_upper", "pcp_lower"})
        sqlite3_create_function_v2(handle, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   nullptr, nullptr, nullptr, nullptr);
    bool caseSensitive = false;
    {
        const std::lock_guard lock(hostLikeMutex());
        const auto found = hostLikeCaseSensitive().find(handle);
        if (found != hostLikeCaseSensitive().end()) {
            caseSensitive = found->second;
            hostLikeCaseSensitive().erase(found);
        }
    }
    QSqlQuery pragma(database);
    pragma.exec(caseSensitive ? QStringLiteral("PRAGMA case_sensitive_like = ON")
                              : QStringLiteral("PRAGMA case_sensitive_like = OFF"));
}

} // namespace db::embedded
