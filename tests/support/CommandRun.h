#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

// How a program run by a test ended: its exit status (-1 when it crashed, or when it did not end
// in time and was killed) and what it wrote.
struct CommandRun
{
    int status = -1;
    QByteArray out;
    QByteArray err;

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

// Runs `program` with `arguments` in `environment` and waits for it to end (two minutes at most).
CommandRun runProgram(
    const QString &program, const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The pcp050 command of this build.
QString pcp050Program();
CommandRun runPcp050(const QStringList &arguments, const QProcessEnvironment &environment
                                                   = QProcessEnvironment::systemEnvironment());

} // namespace testsupport
