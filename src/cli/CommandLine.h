#pragma once

#include <stdexcept>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace cli {

// Bad arguments: the command prints the message and exits with status 2.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
};

// The arguments of `pcp050` or of one of its commands, read by QCommandLineParser. The options
// are declared first, then parse() reads the list, then the command asks for what it needs.
// Whatever is wrong ends in a UsageError whose message names the argument as the user wrote it.
// Options are named without their dashes; messages show them as "--name".
class CommandLine
{
public:
    // Where options may stand: anywhere among the positional arguments (a command's own), or
    // only before the first one (pcp050's own, before the name of the command, whose arguments
    // are all the rest).
    enum class OptionPlacement { Anywhere, BeforeFirstPositional };

    // Declares -h / --help.
    explicit CommandLine(OptionPlacement placement = OptionPlacement::Anywhere);
    Q_DISABLE_COPY(CommandLine)

    // --name VALUE (or --name=VALUE)
    void addOption(const QString &name, const QString &valueName);
    // --name, without a value
    void addSwitch(const QString &name);

    // Once, after the declarations. UsageError for an unknown option, an option without its
    // value, a switch with one, an option given twice, or an option's value that is itself one
    // of the options (`--group --company 1` is a forgotten group, not a group "--company").
    void parse(const QStringList &arguments);

    bool helpRequested() const;
    bool isSet(const QString &name) const;
    // The value of --name; a null string when absent.
    QString value(const QString &name) const;
    // Like value(); UsageError when absent or empty.
    QString requiredValue(const QString &name) const;
    // As a whole number; `fallback` when absent; UsageError when not a number.
    qint64 integer(const QString &name, qint64 fallback) const;
    // As a code (a company, a line, a product...): a whole number that a double holds exactly,
    // as the queries bind codes; `fallback` when absent; UsageError when not a whole number or
    // beyond 2^53 in size.
    qint64 code(const QString &name, qint64 fallback) const;
    // As a date written dd/mm/yyyy; a null date when absent; UsageError when not a date.
    QDate date(const QString &name) const;
    // UsageError when --name is given: an option this use of the command does not take.
    void expectUnset(const QString &name) const;

    // Removes and returns the next positional argument; UsageError with `what` when none.
    QString takePositional(const QString &what);
    // Removes and returns the positional arguments not taken yet.
    QStringList takeRemaining();
    // UsageError when a positional argument is left over.
    void expectEnd() const;

private:
    void setUp(QCommandLineParser &parser) const;
    bool reads(const QStringList &arguments) const;
    QString parseFailure(const QStringList &arguments) const;
    void checkValues() const;

    OptionPlacement m_placement;
    QList<QCommandLineOption> m_options;
    QCommandLineParser m_parser;
    QStringList m_positional;
};

} // namespace cli
