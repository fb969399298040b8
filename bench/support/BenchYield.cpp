/*
 * Supports benchmarks with a yield::YieldFilter chosen from the plant's own data, and runs the
 * built program as a child process whose cost is measured. benchFilter() asks single-value
 * questions through scalar(), which throws on an error or on no row. Each query after the first is
 * narrowed to the company the first one picked. runCommand() spawns the program, redirects its
 * output, and waits with wait4 to collect its resource usage. It throws on any unsuccessful end,
 * so a failed run never yields a time.
 */
#include "support/BenchYield.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The child gets the current environment through this global, passed to posix_spawn as it stands.
extern char **environ;

namespace benchsupport {
namespace {

QVariant scalar(QSqlDatabase &database, const QString &statement)
{
    QSqlQuery query(database);
    // A statement that runs but returns no row throws as well, rather than reading value(0) from a
    // row that is not there.
    if (!query.exec(statement) || !query.next())
        throw std::runtime_error(qPrintable(query.lastError().text()));
    return query.value(0);
}

} // namespace

yield::YieldFilter benchFilter(QSqlDatabase &database)
{
    yield::YieldFilter filter;
    filter.company
        = scalar(database,
                 QStringLiteral(
                     "SELECT codigo_empresa FROM velto_pcp.tabela_pcp GROUP BY codigo_empresa "
                     "ORDER BY COUNT(*) DESC, codigo_empresa LIMIT 1"))
              .toDouble();
    // The cast to qint64 makes QString::number write every digit; a double would be written in the
    // 'g' form with six digits, turning 1234567 into 1.23457e+06 inside the SQL.
    const QString company = QString::number(qint64(filter.company));
    filter.firstDay = scalar(database,
                             QStringLiteral(
                                 "SELECT MIN(data_programacao) FROM velto_pcp.tabela_pcp"))
                          .toDateTime()
                          .date();
    filter.lastDay = scalar(database, QStringLiteral(
                                          "SELECT MAX(data_programacao) FROM velto_pcp.tabela_pcp"))
                         .toDateTime()
                         .date();
    // Text comes back from toDateTime() as an invalid value. left(10) keeps the yyyy-MM-dd part
    // and drops any time after it. Both ends are parsed again, though only the first is tested.
    if (!filter.firstDay.isValid()) { // the embedded server keeps dates as text
        filter.firstDay = QDate::fromString(
            scalar(database,
                   QStringLiteral("SELECT MIN(data_programacao) FROM velto_pcp.tabela_pcp"))
                .toString()
                .left(10),
            Qt::ISODate);
        filter.lastDay = QDate::fromString(
            scalar(database,
                   QStringLiteral("SELECT MAX(data_programacao) FROM velto_pcp.tabela_pcp"))
                .toString()
                .left(10),
            Qt::ISODate);
    }
    // Among the company's lines with tipo_processo 'I', this takes the process with the most item
    // rows; a tie goes to the smallest id.
    filter.process
        = scalar(
              database,
              QStringLiteral(
                  "SELECT itp.id_processo FROM velto_pcp.tabela_pcp tp "
                  "JOIN velto_pcp.item_tabela_pcp itp ON itp.id_tabela_pcp = tp.id_tabela_pcp "
                  "JOIN velto_pcp.linha_producao lp ON lp.id_linha_producao = tp.id_linha_producao "
                  "WHERE tp.codigo_empresa = %1 AND lp.tipo_processo = 'I' "
                  "AND itp.id_processo IS NOT NULL "
                  "GROUP BY itp.id_processo ORDER BY COUNT(*) DESC, itp.id_processo LIMIT 1")
                  .arg(company))
              .toDouble();
    // The inner query keeps each (line, agrupar) pair that occurs more than once on its line. The
    // outer query takes the agrupar found on the most such lines, with a tie going to the smallest
    // value. When no pair qualifies, scalar() throws.
    filter.groupKey
        = scalar(database, QStringLiteral(
                               "SELECT g.agrupar FROM (SELECT lpp.id_linha_producao, lpp.agrupar "
                               "FROM velto_pcp.linha_producao_processo lpp "
                               "JOIN velto_pcp.linha_producao lp ON lp.id_linha_producao = "
                               "lpp.id_linha_producao "
                               "WHERE lp.codigo_empresa = %1 AND lp.tipo_processo = 'I' "
                               "GROUP BY lpp.id_linha_producao, lpp.agrupar HAVING COUNT(*) > 1) g "
                               "GROUP BY g.agrupar ORDER BY COUNT(*) DESC, g.agrupar LIMIT 1")
                               .arg(company))
              .toString();
    return filter;
}

CommandRun runCommand(const QStringList &arguments, const QString &errorFile,
                      const QString &outputFile)
{
    const QByteArray program = QByteArrayLiteral(PCP050_BIN_DIR "/pcp050");
    std::vector<QByteArray> storage;
    storage.push_back(program);
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    // argv is filled only once storage is complete, and storage lives until the call returns, so
    // every pointer stays valid through the spawn.
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    // posix_spawn needs the argument list to end with a null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output always goes to a truncated file, /dev/null when none is named. Standard
    // error is redirected only when a file is named; otherwise the child writes to this process's
    // standard error.
    const QByteArray outputPath = outputFile.isEmpty() ? QByteArrayLiteral("/dev/null")
                                                       : outputFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const QByteArray errorPath = errorFile.toLocal8Bit();
    if (!errorFile.isEmpty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The clock starts before the spawn, so wall time covers process start-up as well as the run.
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + program.toStdString());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, not a sum over all children.
    if (wait4(pid, &status, 0, &usage) < 0)
        throw std::runtime_error("lost the pcp050 process");
    const double elapsed = timer.nsecsElapsed() / 1e6;
    // A child ended by a signal is not WIFEXITED and counts as failed, like a non-zero status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("pcp050 " + arguments.value(0).toStdString() + " failed");
    // Converts a timeval to milliseconds: 2 s and 500 µs give 2000 + 0.5 = 2000.5.
    const auto ms = [](const timeval &time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
    return {elapsed, ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss};
}

long long lineCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    long long lines = 0;
    char buffer[65536];
    // Counts newline bytes in 64 KiB blocks, so a last line without a newline is not counted:
    // "a\nb" gives 1.
    for (qint64 read = 0; (read = file.read(buffer, sizeof buffer)) > 0;)
        lines += std::count(buffer, buffer + read, '\n');
    return lines;
}

} // namespace benchsupport
