/*
 * Runs `pcp050 db init|demo`. It reads the action first, then the role password and the demo
 * options, and then the location as the second positional before expectEnd. It initializes the
 * plant database on a named QSqlDatabase connection and sets the role password when one was found.
 * For demo it also fills the plant, reporting progress once two seconds have passed. The
 * connection handle lives in an inner block, so it is closed and destroyed before the connection
 * name is removed; the summary goes to standard error after that.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTextStream>

#include <cstdio>

#include "cli/Command.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseLocation.h"
#include "session/DemoPlant.h"
#include "session/PlantDatabase.h"

namespace cli {
namespace {

// The same name is given to plant::initialize and to QSqlDatabase::removeDatabase; if the two
// differed, the connection would never be removed.
constexpr QLatin1StringView connectionName("pcp050-db");

// The role password comes from a file or from the environment, never from the command line,
// where every user of the machine could read it in the process list.
QString rolePassword(const CommandLine &line)
{
    const QString file = line.value(QStringLiteral("role-password-file"));
    // A null value means the option was not given, and only then does the environment variable
    // count; an unreadable or empty file is a usage error, not a fallback.
    if (!file.isNull()) {
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
            throw UsageError(QStringLiteral("cannot read the role password file %1").arg(file));
        // Only the first line is used, with its whitespace trimmed: a file holding "secret\n"
        // followed by more lines gives "secret".
        const QString password = QString::fromUtf8(source.readLine()).trimmed();
        if (password.isEmpty())
            throw UsageError(QStringLiteral("the role password file %1 is empty").arg(file));
        return password;
    }
    // When the variable is also unset this returns an empty string, and run then skips
    // setRolePassword, so the stored password stays.
    return qEnvironmentVariable("PCP050_ROLE_PASSWORD");
}

void declareOptions(CommandLine &line)
{
    line.addOption(QStringLiteral("role-password-file"), QStringLiteral("FILE"));
    line.addOption(QStringLiteral("scale"), QStringLiteral("N"));
    line.addOption(QStringLiteral("seed"), QStringLiteral("S"));
    line.addOption(QStringLiteral("last-day"), QStringLiteral("dd/mm/yyyy"));
}

int run(CommandLine &line)
{
    // The action is taken before the location, so the two positionals must come in that order.
    const QString action = line.takePositional(QStringLiteral("action (init or demo)"));
    if (action != QLatin1StringView("init") && action != QLatin1StringView("demo"))
        throw UsageError(QStringLiteral("unknown action \"%1\"").arg(action));
    const bool demo = action == QLatin1StringView("demo");

    const QString password = rolePassword(line);
    plant::DemoOptions options;
    if (demo) {
        // The bound is checked on the 64-bit value before the narrowing to int, so a value such as
        // 5000000000 is rejected instead of wrapping.
        const qint64 scale = line.integer(QStringLiteral("scale"), 1);
        if (scale < 1 || scale > 1000)
            throw UsageError(QStringLiteral("--scale must be between 1 and 1000"));
        options.scale = int(scale);
        // The value is cast without a check: a seed of -1 becomes 18446744073709551615.
        options.seed = quint64(line.integer(QStringLiteral("seed"), 1));
        // Production up to today, so that the screen's default period (today) shows a report.
        const QDate lastDay = line.date(QStringLiteral("last-day"));
        options.lastDay = lastDay.isNull() ? QDate::currentDate() : lastDay;
    } else {
        // Init accepts none of the demo options; each one is checked with expectUnset.
        for (const char *demoOnly : {"scale", "seed", "last-day"})
            line.expectUnset(QLatin1StringView(demoOnly));
    }
    const QString where = line.takePositional(QStringLiteral("database folder or URI"));
    line.expectEnd();
    const db::DatabaseLocation location = db::DatabaseLocation::parse(where);

    QTextStream err(stderr);
    QString summary;
    {
        // Qt warns when a connection name is removed while a handle to it still exists; this block
        // makes sure the handle is gone before removeDatabase is called.
        QSqlDatabase database = plant::initialize(location, connectionName);
        if (!password.isEmpty())
            plant::setRolePassword(database, password);
        if (demo) {
            // Progress only when the run is long enough for someone to wonder.
            QElapsedTimer clock;
            clock.start();
            const auto progress = [&](int percent) {
                // Percentages reported in the first 2000 ms are dropped, so a short run prints no
                // progress.
                if (clock.elapsed() > 2000)
                    err << "pcp050 db demo: " << percent << "%" << Qt::endl;
            };
            const plant::DemoSummary made = plant::fillDemoPlant(database, options, progress);
            summary = QStringLiteral("pcp050 db demo: %1 companies, %2 products, %3 production "
                                     "tables, %4 boning weighings, %5 entry lots, %6 to %7 in %8")
                          .arg(made.companies)
                          .arg(made.products)
                          .arg(made.productionTables)
                          .arg(made.boningWeighings)
                          .arg(made.entryLots)
                          .arg(made.firstDay.toString(Qt::ISODate),
                               made.lastDay.toString(Qt::ISODate), location.displayText());
        } else {
            summary = QStringLiteral("pcp050 db init: plant database ready in %1")
                          .arg(location.displayText());
        }
        database.close();
    }
    // The handle is out of scope at this point, so the name can be released.
    QSqlDatabase::removeDatabase(connectionName);
    err << summary << Qt::endl;
    return 0;
}

} // namespace

Command dbCommand()
{
    return {
        QStringLiteral("db"),
        QStringLiteral(
            "db init DIR|URI [--role-password-file FILE]\n"
            "  db demo DIR|URI [--scale N] [--seed S] [--last-day dd/mm/yyyy]\n"
            "          [--role-password-file FILE]\n"
            "      init creates the empty plant database (tables, indexes, server routines);\n"
            "      demo creates it and fills an empty one with a plausible plant, about N x "
            "100,000\n"
            "      boning weighings, the same for the same seed and last day: production from the\n"
            "      first of the month N - 1 months before the last day (default today) up to that\n"
            "      day. The password of the role velto_user, which the module gives when it\n"
            "      connects by itself, is taken from the file or from PCP050_ROLE_PASSWORD; with\n"
            "      neither the stored one stays, and a plant that never got one refuses every\n"
            "      password."),
        declareOptions,
        run,
    };
}

} // namespace cli
