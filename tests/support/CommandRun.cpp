/*
 * Starts a program in the given environment, waits up to two minutes and returns its exit code and
 * captured output; runPcp050 points runProgram at the pcp050 binary under the build-time
 * PCP050_BIN_DIR.
 */
#include "support/CommandRun.h"

#include <QProcess>

namespace testsupport {

CommandRun runProgram(const QString &program, const QStringList &arguments,
                      const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    CommandRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        // After the kill, waits for the process to end; the run keeps status -1 and no captured
        // output.
        process.waitForFinished();
        run.err = "timed out";
        return run;
    }
    // A crash also gives -1, so only err tells it apart from a timeout.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QString pcp050Program()
{
    return QStringLiteral(PCP050_BIN_DIR "/pcp050");
}

CommandRun runPcp050(const QStringList &arguments, const QProcessEnvironment &environment)
{
    return runProgram(pcp050Program(), arguments, environment);
}

} // namespace testsupport
