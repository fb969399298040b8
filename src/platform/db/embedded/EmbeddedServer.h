#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace db::embedded {

// The embedded server is a set of SQLite functions that stand in for the suite server's packages
// (current company, server clock, database user, error texts, role and language set-up,
// accounting inconsistencies). They live on the connection, so they are registered on every
// SQLite connection the module uses, its own or one borrowed from the host. Registering twice
// on one connection is harmless. Session state (the current company) belongs to the connection.
void install(QSqlDatabase &database);
// Takes the routines off a connection the module is letting go of for good, so that nothing on
// it still points into the module once the host unloads it. The session state goes with them.
void uninstall(QSqlDatabase &database);

// The server clock is the local clock plus an offset of its own, so tests can put the server
// hours away from the desktop. The setting is read from PCP050_SERVER_CLOCK_OFFSET (seconds)
// when set, else from the value given here.
void setClockOffsetSeconds(qint64 seconds);
qint64 clockOffsetSeconds();

// The built-in table of user texts for raw error messages: the first entry whose pattern occurs
// in the raw text (exact case) gives the text. The PostgreSQL plant is seeded from the same
// table, so both servers answer alike.
struct ErrorText
{
    const char *pattern;
    const char *message;
};
const QList<ErrorText> &errorTexts();

// What velto.pkg_erro.mensagem_erro answers: the user text of the first matching entry, the raw
// text itself when none matches (the user always reads something), null for a null text.
QString errorMessage(const QString &raw);

// The suite server's ROUND: an exact decimal half rounds away from zero. A double is read as the
// decimal it stands for at 15 significant digits, so 3.125 gives 3.13 also when it came out of
// a floating-point sum, and 2.675 gives 2.68. Registered on SQLite as pcp_round(x, n).
double roundHalfAwayFromZero(double value, int decimals);

} // namespace db::embedded
