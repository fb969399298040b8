#include "platform/db/embedded/TextFunctions.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>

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
void foldText(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    const int size = sqlite3_value_bytes(arguments[0]);
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) {
        // Most descriptions are plain ASCII; they need no trip through UTF-16.
        char *folded = static_cast<char *>(sqlite3_malloc(size > 0 ? size : 1));
        if (!folded) {
            sqlite3_result_error_nomem(context);
            return;
        }
        for (int i = 0; i < size; ++i) {
            const char c = text[i];
            if (fold == Fold::Upper)
                folded[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
            else
                folded[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        }
        sqlite3_result_text(context, folded, size, sqlite3_free);
        return;
    }
    const QString wide = QString::fromUtf8(text, size);
    const QByteArray folded = (fold == Fold::Upper ? wide.toUpper() : wide.toLower()).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

bool foldsEveryLetter(const QSqlDatabase &database)
{
    QSqlQuery probe(database);
    return probe.exec(QStringLiteral("SELECT UPPER('\u00e7\u00e3o')")) && probe.next()
           && probe.value(0).toString() == QStringLiteral("\u00c7\u00c3O");
}

} // namespace

void installTextFunctions(QSqlDatabase &database)
{
    sqlite3 *handle = sqliteHandle(database);
    if (!handle)
        return;
    QSqlQuery pragma(database);
    pragma.exec(QStringLiteral("PRAGMA case_sensitive_like = ON"));
    if (foldsEveryLetter(database))
        return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(handle, "upper", 1, flags, nullptr, foldText<Fold::Upper>,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "lower", 1, flags, nullptr, foldText<Fold::Lower>,
                               nullptr, nullptr, nullptr);
}

} // namespace db::embedded
