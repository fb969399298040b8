/*
 * Registers SQLite scalar functions on a Qt SQLite connection so that queries written for the
 * suite server's packages run on an embedded database, and supplies the clock offset, error-text
 * table and decimal rounding those functions use. install takes the raw sqlite3 handle from the Qt
 * driver, creates one Session for it and records it in a process-wide registry keyed by handle.
 * Every function that needs session state gets its own heap copy of the shared pointer as SQLite
 * user data. When SQLite drops those functions, dropShare frees the copies and the last one's
 * destructor removes the registry entry. A repeated install finds the entry and leaves the
 * existing functions and session as they are.
 */
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/db/embedded/RolePassword.h"
#include "platform/db/embedded/TextFunctions.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace db::embedded {
namespace {

// Fallback for clockOffsetSeconds when the environment variable is unset or does not parse; atomic
// so that a set from one thread and a read inside a query on another do not race.
std::atomic<qint64> configuredOffset{0};

// What the suite server keeps per session. One per SQLite handle; every function registered on
// the handle holds a share, so it goes away when SQLite drops the functions on close.
struct Session
{
    // The connection this session belongs to; enableRole and zeraInconsistencia run their own
    // statements on it from inside a function call.
    sqlite3 *handle = nullptr;
    // Empty until velto_pkg_velto_set_empresa gets a non-null value; while it is empty,
    // get_empresa answers null and zera_inconsistencia clears the rows of every company.
    std::optional<qint64> company;
    // Copied from the connection's user name at install; velto_user answers VELTO while it is
    // empty.
    QByteArray userName;

    ~Session();
};

using SessionShare = std::shared_ptr<Session>;

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Handles that already carry the functions, so that a second install keeps the session state.
std::unordered_map<sqlite3 *, Session *> &registry()
{
    // Holds non-owning pointers: the functions' shares own each Session, and ~Session removes its
    // own entry.
    static std::unordered_map<sqlite3 *, Session *> sessions;
    return sessions;
}

Session::~Session()
{
    std::lock_guard lock(registryMutex());
    const auto found = registry().find(handle);
    // Only an entry that points at this very session is erased, because a Session built by a
    // repeated install is destroyed at once and must not take the live session's entry with it.
    if (found != registry().end() && found->second == this)
        registry().erase(found);
}

Session &sessionOf(sqlite3_context *context)
{
    // The user data is a heap-allocated shared_ptr, hence the double dereference; only routines
    // registered with needsSession carry such data, so no other routine may call this.
    return **static_cast<SessionShare *>(sqlite3_user_data(context));
}

void dropShare(void *share)
{
    // SQLite calls this when the function is replaced or deleted, or when the connection closes;
    // deleting the copy drops one count, and the last drop runs ~Session.
    delete static_cast<SessionShare *>(share);
}

void resultText(sqlite3_context *context, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is freed when this returns.
    sqlite3_result_text(context, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

QString argumentText(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    // The byte count is asked for after the text, so it measures the UTF-8 form just produced.
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

void getEmpresa(sqlite3_context *context, int, sqlite3_value **)
{
    const Session &session = sessionOf(context);
    if (session.company)
        sqlite3_result_int64(context, *session.company);
    else
        sqlite3_result_null(context);
}

void setEmpresa(sqlite3_context *context, int, sqlite3_value **arguments)
{
    Session &session = sessionOf(context);
    // A null argument clears the company; anything else is read as a number and rounded to the
    // nearest integer, so 12.6 and 12.5 both store 13.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL)
        session.company.reset();
    else
        session.company = std::llround(sqlite3_value_double(arguments[0]));
    sqlite3_result_null(context);
}

// The embedded server has no language settings: the call just succeeds.
void nothing(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_null(context);
}

// The role password is checked against the hashes `pcp050 db init` stored; a plant without one
// (or from before the table existed) refuses every password, as the server does. SQLite has no
// roles, so nothing more is switched on: the check is all there is.
void enableRole(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const Session &session = sessionOf(context);
    const QString password = sqlite3_value_type(arguments[0]) == SQLITE_NULL
                                 ? QString()
                                 : argumentText(arguments[0]);
    bool accepted = false;
    sqlite3_stmt *statement = nullptr;
    // An empty or null password is refused without reading the table, and a failed prepare, as
    // when the table is missing, leaves accepted false; finalizing the null statement then does
    // nothing.
    if (!password.isEmpty()
        && sqlite3_prepare_v2(session.handle, "SELECT hash FROM velto.role_senha", -1, &statement,
                              nullptr)
               == SQLITE_OK) {
        // Any stored hash may match: rows are tried in turn until one accepts the password.
        while (!accepted && sqlite3_step(statement) == SQLITE_ROW) {
            const auto *hash = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            accepted = hash && rolePasswordMatches(password, QString::fromLatin1(hash));
        }
    }
    sqlite3_finalize(statement);
    if (!accepted) {
        // The text carries ORA-01979, which errorTexts turns into the user message for refused
        // access.
        sqlite3_result_error(context,
                             "ORA-01979: senha ausente ou inválida para a função VELTO_USER", -1);
        return;
    }
    sqlite3_result_null(context);
}

void sysdate(sqlite3_context *context, int, sqlite3_value **)
{
    // Local time moved by the offset, in a text form SQLite's date functions accept; an offset of
    // 3600 puts the answer one hour ahead.
    const QDateTime now = QDateTime::currentDateTime().addSecs(clockOffsetSeconds());
    resultText(context, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void user(sqlite3_context *context, int, sqlite3_value **)
{
    const Session &session = sessionOf(context);
    const QByteArray name = session.userName.isEmpty() ? QByteArray("VELTO") : session.userName;
    sqlite3_result_text(context, name.constData(), name.size(), SQLITE_TRANSIENT);
}

void mensagemErro(sqlite3_context *context, int, sqlite3_value **arguments)
{
    // A null message stays null and never goes through errorMessage.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    resultText(context, errorMessage(argumentText(arguments[0])));
}

// The inconsistency rows are left by the accounting side of the suite; on the embedded server
// whatever rows the table holds are the ones to list, so recording them changes nothing.
void gravaInconsistencia(sqlite3_context *context, int, sqlite3_value **)
{
    sqlite3_result_null(context);
}

void zeraInconsistencia(sqlite3_context *context, int, sqlite3_value **)
{
    const Session &session = sessionOf(context);
    // With a company set only that company's rows go; without one the whole table is cleared.
    const char *sql
        = session.company
              ? "DELETE FROM velto_fis.inconsistencia_contabilizacao WHERE codigo_empresa = ?1"
              : "DELETE FROM velto_fis.inconsistencia_contabilizacao";
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(session.handle, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        if (session.company)
            sqlite3_bind_int64(statement, 1, *session.company);
        rc = sqlite3_step(statement);
        // A finished DELETE reports SQLITE_DONE, which counts as success here; any other code,
        // from prepare or from step, becomes the function's error with the connection's message.
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK) {
        sqlite3_result_error(context, sqlite3_errmsg(session.handle), -1);
        return;
    }
    sqlite3_result_null(context);
}

void pcpRound(sqlite3_context *context, int count, sqlite3_value **arguments)
{
    sqlite3_value *value = arguments[0];
    // A null value or a null place count gives null; count tells the one-argument registration,
    // which rounds to whole units, from the two-argument one.
    if (sqlite3_value_type(value) == SQLITE_NULL
        || (count > 1 && sqlite3_value_type(arguments[1]) == SQLITE_NULL)) {
        sqlite3_result_null(context);
        return;
    }
    const int decimals = count > 1 ? sqlite3_value_int(arguments[1]) : 0;
    // Integers, including text that reads as one, stay integers: with zero or more places they
    // come back unchanged; with negative places 1250 and -2 go through roundHalfAwayFromZero and
    // give 1300.
    if (sqlite3_value_numeric_type(value) == SQLITE_INTEGER) {
        if (decimals >= 0) {
            sqlite3_result_int64(context, sqlite3_value_int64(value));
            return;
        }
        const double rounded = roundHalfAwayFromZero(double(sqlite3_value_int64(value)), decimals);
        sqlite3_result_int64(context, std::llround(rounded));
        return;
    }
    // Everything else is rounded as a double.
    sqlite3_result_double(context, roundHalfAwayFromZero(sqlite3_value_double(value), decimals));
}

using Function = void (*)(sqlite3_context *, int, sqlite3_value **);

// One entry per SQL function; SQLite tells functions apart by name and argument count, which is
// why pcp_round is listed twice.
struct Routine
{
    const char *name;
    int arguments;
    Function function;
    // Whether the function gets a share of the session as user data; it must be true for every
    // function that calls sessionOf.
    bool needsSession;
    // Sets SQLITE_DETERMINISTIC, so SQLite may treat equal arguments as giving equal results; it
    // is left off for the clock, session and table routines.
    bool deterministic;
};

// Suite routine "A.B.C" is the function "a_b_c" here.
constexpr Routine routines[] = {
    {"velto_pkg_velto_get_empresa", 0, getEmpresa, true, false},
    {"velto_pkg_velto_set_empresa", 1, setEmpresa, true, false},
    {"velto_set_nls_parameters", 0, nothing, false, false},
    {"velto_sysdate", 0, sysdate, false, false},
    {"velto_user", 0, user, true, false},
    {"velto_enable_role", 1, enableRole, true, false},
    {"velto_pkg_erro_mensagem_erro", 1, mensagemErro, false, true},
    {"velto_fis_pkg_inconsistencia_contabil_grava_inconsistencia", 0, gravaInconsistencia, false,
     false},
    {"velto_fis_pkg_inconsistencia_contabil_zera_inconsistencia", 0, zeraInconsistencia, true,
     false},
    {"pcp_round", 1, pcpRound, false, true},
    {"pcp_round", 2, pcpRound, false, true},
};

sqlite3 *handleOf(const QSqlDatabase &database)
{
    // Only the Qt SQLite driver hands out a handle of type sqlite3*; any other driver, or none,
    // yields null, and install and uninstall then do nothing.
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

void install(QSqlDatabase &database)
{
    sqlite3 *handle = handleOf(database);
    if (!handle)
        return;
    // Text folding and LIKE as on the suite server, on every connection the module uses.
    installTextFunctions(database);

    // The session is built before the registry check; when the handle is already known it is
    // simply discarded.
    auto session = std::make_shared<Session>();
    session->handle = handle;
    session->userName = database.userName().toUtf8();
    {
        std::lock_guard lock(registryMutex());
        // The return happens inside the locked block, but the lock is released before session is
        // destroyed, so ~Session can take the same mutex without deadlock.
        if (!registry().emplace(handle, session.get()).second)
            return;
    }

    for (const Routine &routine : routines) {
        const int flags = SQLITE_UTF8 | (routine.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (routine.needsSession) {
            // Each session function gets its own heap copy of the shared pointer, so the session
            // outlives install's local copy and lasts until the last of these functions is
            // dropped.
            sqlite3_create_function_v2(handle, routine.name, routine.arguments, flags,
                                       new SessionShare(session), routine.function, nullptr,
                                       nullptr, dropShare);
        } else {
            sqlite3_create_function_v2(handle, routine.name, routine.arguments, flags, nullptr,
                                       routine.function, nullptr, nullptr, nullptr);
        }
    }
}

void uninstall(QSqlDatabase &database)
{
    sqlite3 *handle = handleOf(database);
    if (!handle)
        return;
    {
        std::lock_guard lock(registryMutex());
        // A connection that was never installed here is left alone, its text functions and LIKE
        // setting included.
        if (registry().find(handle) == registry().end())
            return;
    }
    // Deleting a function frees its share of the session; the last share takes the session out
    // of the registry.
    for (const Routine &routine : routines)
        sqlite3_create_function_v2(handle, routine.name, routine.arguments, SQLITE_UTF8, nullptr,
                                   nullptr, nullptr, nullptr, nullptr);
    // Text functions go last; this gives LIKE back the letter-case rule installTextFunctions
    // recorded.
    uninstallTextFunctions(database);
}

void setClockOffsetSeconds(qint64 seconds)
{
    configuredOffset = seconds;
}

qint64 clockOffsetSeconds()
{
    bool ok = false;
    const qint64 fromEnvironment
        = qEnvironmentVariable("PCP050_SERVER_CLOCK_OFFSET").trimmed().toLongLong(&ok);
    // The environment is read on every call and wins whenever it parses: " -3600 " gives -3600
    // after trimming, while an unset or non-numeric value falls back to the configured offset.
    return ok ? fromEnvironment : configuredOffset.load();
}

const QList<ErrorText> &errorTexts()
{
    // Patterns in the words of the three servers the plants have run on: SQLite, PostgreSQL and
    // the suite's Oracle server. The first match wins, so specific entries come first.
    static const QList<ErrorText> texts = {
        {"ORA-01979", "Não foi possível liberar o acesso do sistema ao banco de dados. "
                      "Procure o administrador do sistema."},
        {"ORA-01017", "Usuário ou senha do banco de dados inválidos."},
        {"password authentication failed", "Usuário ou senha do banco de dados inválidos."},
        {"ORA-00001", "Registro já cadastrado: a informação não pode ser gravada em duplicidade."},
        {"UNIQUE constraint failed",
         "Registro já cadastrado: a informação não pode ser gravada em duplicidade."},
        {"duplicate key value",
         "Registro já cadastrado: a informação não pode ser gravada em duplicidade."},
        {"ORA-02292", "O registro está em uso por outras informações e não pode ser excluído."},
        {"ORA-02291", "A informação referida não está cadastrada."},
        {"FOREIGN KEY constraint failed",
         "O registro está relacionado a outras informações e não pode ser gravado ou excluído."},
        {"violates foreign key constraint",
         "O registro está relacionado a outras informações e não pode ser gravado ou excluído."},
        {"ORA-01400", "Há um campo obrigatório não informado."},
        {"NOT NULL constraint failed", "Há um campo obrigatório não informado."},
        {"violates not-null constraint", "Há um campo obrigatório não informado."},
        {"ORA-00054", "O registro está em uso por outro usuário. Tente novamente em instantes."},
        {"database is locked",
         "O banco de dados está em uso por outro usuário. Tente novamente em instantes."},
        {"could not obtain lock",
         "O registro está em uso por outro usuário. Tente novamente em instantes."},
        {"ORA-03113", "A conexão com o banco de dados foi perdida. "
                      "Feche o sistema e entre novamente."},
        {"ORA-03114", "A conexão com o banco de dados foi perdida. "
                      "Feche o sistema e entre novamente."},
        {"server closed the connection", "A conexão com o banco de dados foi perdida. "
                                         "Feche o sistema e entre novamente."},
        {"terminating connection", "A conexão com o banco de dados foi perdida. "
                                   "Feche o sistema e entre novamente."},
        {"no connection to the server", "A conexão com o banco de dados foi perdida. "
                                        "Feche o sistema e entre novamente."},
        {"ORA-00942", "Uma tabela do banco de dados não foi encontrada. "
                      "Verifique a instalação do sistema."},
        {"no such table", "Uma tabela do banco de dados não foi encontrada. "
                          "Verifique a instalação do sistema."},
        {"ORA-06550", "Uma rotina do banco de dados não foi encontrada ou está inválida. "
                      "Verifique a instalação do sistema."},
        {"no such function", "Uma rotina do banco de dados não foi encontrada. "
                             "Verifique a instalação do sistema."},
        {"ORA-01476", "Divisão por zero no cálculo."},
        {"division by zero", "Divisão por zero no cálculo."},
        {"ORA-01722", "Valor numérico inválido."},
        {"invalid input syntax", "Valor inválido para o tipo do campo."},
        {"attempt to write a readonly database",
         "O banco de dados está aberto somente para leitura."},
        {"read-only transaction", "O banco de dados está aberto somente para leitura."},
        {"ORA-01031", "Usuário sem permissão para esta operação."},
        {"permission denied", "Usuário sem permissão para esta operação."},
        {"disk I/O error", "Falha de leitura ou gravação no disco do banco de dados."},
        {"database disk image is malformed",
         "O arquivo do banco de dados está danificado. Procure o administrador do sistema."},
    };
    return texts;
}

QString errorMessage(const QString &raw)
{
    // A null text gives a null answer; an empty but non-null text matches no pattern and comes
    // back empty.
    if (raw.isNull())
        return {};
    for (const ErrorText &text : errorTexts()) {
        // Matching is by case-sensitive substring, so the order in errorTexts decides between
        // overlapping patterns.
        if (raw.contains(QString::fromUtf8(text.pattern)))
            return QString::fromUtf8(text.message);
    }
    return raw;
}

double roundHalfAwayFromZero(double value, int decimals)
{
    // Infinities, NaN and zero, minus zero included, come back unchanged.
    if (!std::isfinite(value) || value == 0.0)
        return value;
    decimals = std::clamp(decimals, -300, 300);

    // The value's decimal digits at 15 significant places: d.dddddddddddddde±x.
    char printed[40];
    std::snprintf(printed, sizeof printed, "%.14e", std::fabs(value));
    std::string digits(1, printed[0]);
    // digits gets the 15 digits without the point: for 2.675, printed is 2.67500000000000e+00,
    // digits is 267500000000000 and exponent is 0.
    digits.append(printed + 2, 14);
    const int exponent = std::atoi(std::strchr(printed, 'e') + 1);

    // The value is 0.digits × 10^(exponent + 1); `keep` digits stay in front of the cut.
    const int keep = exponent + 1 + decimals;
    // A cut beyond the 15th digit leaves nothing to round, so the value comes back as its 15-digit
    // reading with the input's sign.
    if (keep >= int(digits.size()))
        return std::copysign(std::strtod(printed, nullptr), value);
    // The cut lies left of the first digit, so even a leading 5 is less than half a unit: 0.04 to
    // 0 places has keep -1 and gives 0.
    if (keep < 0)
        return 0.0;
    long long kept = keep > 0 ? std::stoll(digits.substr(0, size_t(keep))) : 0;
    // Rounds up when the first dropped digit is 5 or more: 2.675 to 2 places has keep 3, 267
    // becomes 268, and 268e-2 reads as 2.68; with keep 0, 0.5 to 0 places gives 1e0. A carry needs
    // no special case, since 9.99 to one place gives 100e-1.
    if (digits[size_t(keep)] >= '5')
        ++kept;
    const std::string result = std::to_string(kept) + 'e' + std::to_string(-decimals);
    const double magnitude = std::strtod(result.c_str(), nullptr);
    // 0.3 to 0 places leaves kept at 0; that zero is returned without the input's sign, so -0.3
    // gives 0 and not -0.
    return magnitude == 0.0 ? 0.0 : std::copysign(magnitude, value);
}

} // namespace db::embedded
