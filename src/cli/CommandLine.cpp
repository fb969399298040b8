#include "cli/CommandLine.h"

#include <utility>

namespace cli {
namespace {

QString spelling(const QString &name)
{
    return QStringLiteral("--") + name;
}

// QCommandLineParser::parse() skips the first argument, the program's name.
QStringList withProgramName(const QStringList &arguments)
{
    return QStringList{QStringLiteral("pcp050")} + arguments;
}

} // namespace

CommandLine::CommandLine(OptionPlacement placement)
    : m_placement(placement)
{
    m_options.append(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
}

void CommandLine::addOption(const QString &name, const QString &valueName)
{
    m_options.append(QCommandLineOption(name, QString(), valueName));
}

void CommandLine::addSwitch(const QString &name)
{
    m_options.append(QCommandLineOption(name));
}

void CommandLine::setUp(QCommandLineParser &parser) const
{
    // "-name" is "--name" rather than the letters n, a, m, e: the commands have no one-letter
    // options but -h, and a message then names the option the user meant.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (m_placement == OptionPlacement::BeforeFirstPositional)
        parser.setOptionsAfterPositionalArgumentsMode(
            QCommandLineParser::ParseAsPositionalArguments);
    parser.addOptions(m_options);
}

bool CommandLine::reads(const QStringList &arguments) const
{
    QCommandLineParser probe;
    setUp(probe);
    return probe.parse(withProgramName(arguments));
}

// The parser says that the list is wrong, in words of its own (translated, and without naming
// the argument for a missing value); the user is told which argument, in the command's words.
// An option that takes a value takes the next argument whatever it is, so a list whose last
// option lacks its value reads once a value is added. Otherwise the culprit ends the shortest
// beginning of the list that does not read even with a value added: how an argument reads
// never depends on what follows the one after it, so a longer beginning cannot read again.
QString CommandLine::parseFailure(const QStringList &arguments) const
{
    const auto readsWithValue = [&](qsizetype count) {
        return reads(arguments.first(count) + QStringList{QStringLiteral("value")});
    };
    if (readsWithValue(arguments.size()))
        return QStringLiteral("%1 needs a value").arg(arguments.last());
    qsizetype reading = 0;
    qsizetype failing = arguments.size();
    while (failing - reading > 1) {
        const qsizetype middle = (reading + failing) / 2;
        (readsWithValue(middle) ? reading : failing) = middle;
    }
    return QStringLiteral("unexpected argument \"%1\"").arg(arguments.at(failing - 1));
}

void CommandLine::checkValues() const
{
    const auto isOption = [this](const QString &argument) {
        if (!argument.startsWith(QLatin1Char('-')))
            return false;
        QString name = argument.section(QLatin1Char('='), 0, 0);
        name.remove(0, name.startsWith(QLatin1StringView("--")) ? 2 : 1);
        for (const QCommandLineOption &option : m_options) {
            if (option.names().contains(name))
                return true;
        }
        return false;
    };
    for (const QCommandLineOption &option : m_options) {
        const QString name = option.names().constLast();
        const QStringList values = m_parser.values(name);
        if (values.size() > 1)
            throw UsageError(QStringLiteral("%1 is given more than once").arg(spelling(name)));
        if (!values.isEmpty() && isOption(values.first()))
            throw UsageError(QStringLiteral("%1 needs a value, not the option \"%2\"")
                                 .arg(spelling(name), values.first()));
    }
}

void CommandLine::parse(const QStringList &arguments)
{
    setUp(m_parser);
    if (!m_parser.parse(withProgramName(arguments)))
        throw UsageError(parseFailure(arguments));
    checkValues();
    m_positional = m_parser.positionalArguments();
}

bool CommandLine::helpRequested() const
{
    return m_parser.isSet(QStringLiteral("help"));
}

bool CommandLine::isSet(const QString &name) const
{
    return m_parser.isSet(name);
}

QString CommandLine::value(const QString &name) const
{
    return m_parser.isSet(name) ? m_parser.value(name) : QString();
}

QString CommandLine::requiredValue(const QString &name) const
{
    const QString text = value(name);
    if (text.isEmpty())
        throw UsageError(QStringLiteral("%1 is required").arg(spelling(name)));
    return text;
}

qint64 CommandLine::integer(const QString &name, qint64 fallback) const
{
    if (!isSet(name))
        return fallback;
    const QString text = value(name);
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        throw UsageError(
            QStringLiteral("%1 must be a whole number, not \"%2\"").arg(spelling(name), text));
    return number;
}

qint64 CommandLine::code(const QString &name, qint64 fallback) const
{
    // Beyond 2^53 a code would silently become a neighbouring one as a double, and a report would
    // show another company's figures.
    constexpr qint64 largestExact = qint64(1) << 53;
    const qint64 value = integer(name, fallback);
    if (value < -largestExact || value > largestExact)
        throw UsageError(QStringLiteral("%1 is out of range: %2").arg(spelling(name)).arg(value));
    return value;
}

QDate CommandLine::date(const QString &name) const
{
    if (!isSet(name))
        return {};
    const QString text = value(name);
    QDate day = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!day.isValid())
        day = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!day.isValid())
        throw UsageError(QStringLiteral("%1 must be a date as dd/mm/yyyy, not \"%2\"")
                             .arg(spelling(name), text));
    return day;
}

void CommandLine::expectUnset(const QString &name) const
{
    if (isSet(name))
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(spelling(name)));
}

QString CommandLine::takePositional(const QString &what)
{
    if (m_positional.isEmpty())
        throw UsageError(QStringLiteral("missing %1").arg(what));
    return m_positional.takeFirst();
}

QStringList CommandLine::takeRemaining()
{
    return std::exchange(m_positional, {});
}

void CommandLine::expectEnd() const
{
    if (!m_positional.isEmpty())
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(m_positional.first()));
}

} // namespace cli
