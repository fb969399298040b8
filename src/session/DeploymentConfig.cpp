/*
 * Locates, reads and parses the deployment INI file into a DeploymentConfig, and converts
 * yield_tolerance into a number when asked. load() asks path() where the file lives and returns
 * all-empty settings when nothing is there. Otherwise it goes through read(), which opens the
 * file, and parse(), which works on the bytes alone. Parsing never throws, so a bad tolerance
 * surfaces only when yieldTolerancePoints() is first called.
 */
#include "session/DeploymentConfig.h"

#include <QFile>
#include <QLocale>
#include <QStandardPaths>

#include <cmath>

#include "platform/db/DatabaseError.h"

namespace session {
namespace {

const char relativePath[] = "pcp050/pcp050.ini";

// Strips one pair of surrounding double quotes after parse() has trimmed the value, so spaces
// inside the quotes survive; a lone '"' is kept as it is.
QString unquoted(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

// Falls back from $PCP050_CONFIG to the first existing file in the XDG folders, and then to a path
// in the writable folder that may not exist.
QString DeploymentConfig::path()
{
    const QString configured = qEnvironmentVariable("PCP050_CONFIG");
    if (!configured.isEmpty())
        return configured;
    const QString found = QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                                 QLatin1StringView(relativePath));
    if (!found.isEmpty())
        return found;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QLatin1Char('/') + QLatin1StringView(relativePath);
}

DeploymentConfig DeploymentConfig::load()
{
    const QString file = path();
    if (!QFile::exists(file))
        return {};
    return read(file);
}

DeploymentConfig DeploymentConfig::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::DatabaseError(QStringLiteral("Cannot read the configuration file %1: %2")
                                    .arg(path, file.errorString()));
    return parse(file.readAll());
}

DeploymentConfig DeploymentConfig::parse(const QByteArray &text)
{
    // A reader of our own rather than QSettings: QSettings turns a value with a comma into a
    // list and decodes backslashes, and a password must arrive exactly as written.
    DeploymentConfig config;
    // The trimmed() below also drops the '\r' of CRLF lines, so splitting at '\n' alone is enough.
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))
            || trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char('[')))
            continue;
        const int equals = trimmed.indexOf(QLatin1Char('='));
        // Skips lines without '=' or with an empty key; only the first '=' splits, so a value may
        // itself contain '='.
        if (equals <= 0)
            continue;
        // Keys match in any letter case; a key that is repeated keeps its last value.
        const QString key = trimmed.left(equals).trimmed().toLower();
        const QString value = unquoted(trimmed.mid(equals + 1).trimmed());
        if (key == QLatin1StringView("server"))
            config.server = value;
        else if (key == QLatin1StringView("user"))
            config.userName = value;
        else if (key == QLatin1StringView("password"))
            config.password = value;
        else if (key == QLatin1StringView("role_password"))
            config.rolePassword = value;
        else if (key == QLatin1StringView("default_company"))
            config.defaultCompany = value;
        else if (key == QLatin1StringView("yield_tolerance"))
            config.yieldTolerance = value;
    }
    return config;
}

double DeploymentConfig::yieldTolerancePoints() const
{
    if (yieldTolerance.isEmpty())
        return DefaultYieldTolerance;
    // Read alike on every machine: a '.' for the decimals whatever the locale, and no thousands
    // separator, so "1,5" is refused rather than read as 15.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double points = c.toDouble(yieldTolerance, &ok);
    // "1.5" gives 1.5 and "0" gives 0; "-1", "1,5" and non-finite results throw.
    if (!ok || !std::isfinite(points) || points < 0)
        throw db::DatabaseError(
            QStringLiteral("The deployment setting yield_tolerance must be a number of "
                           "percentage points, 0 or more (such as 2 or 1.5; 0 turns the marks "
                           "off), not \"%1\".")
                .arg(yieldTolerance));
    return points;
}

} // namespace session
