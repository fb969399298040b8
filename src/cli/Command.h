#pragma once

#include <stdexcept>

#include <QDate>
#include <QString>
#include <QStringList>

namespace cli {

// Bad arguments: the command prints the message and exits with status 2.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// One sub-command of `pcp050` ("db", "dataset", "report", "open"), each in its own file. They
// are listed by main() rather than registered by static objects: nothing of the command runs
// before main().
struct Command
{
    QString name;
    QString usage;                              // one or more lines, shown by `pcp050 --help`
    int (*run)(const QStringList &arguments);   // arguments after the command's name
};

Command dbCommand();
Command datasetCommand();
Command reportCommand();
Command openCommand();

// Small argument reader shared by the commands: "--name value" options and "--flag" switches.
class Arguments
{
public:
    explicit Arguments(const QStringList &arguments) : m_arguments(arguments) {}

    // Removes and returns the value of --name; empty when absent. UsageError when it has none.
    QString take(const QString &name);
    bool takeFlag(const QString &name);
    // Like take(), as a whole number; `fallback` when absent; UsageError when not a number.
    qint64 takeInteger(const QString &name, qint64 fallback);
    // Like take(), as a date written dd/mm/yyyy; a null date when absent; UsageError when it is
    // not a date.
    QDate takeDate(const QString &name);
    // Removes and returns the next positional argument; UsageError with `what` when none.
    QString takePositional(const QString &what);
    // UsageError when anything is left over.
    void expectEnd() const;

private:
    QStringList m_arguments;
};

} // namespace cli
