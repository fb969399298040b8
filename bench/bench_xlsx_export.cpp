// exportar_excel2 of the per-order single-process data set of the scale-10 demo plant, against
// plain libxlsxwriter (constant-memory mode, the same worksheets) writing the same cells from the
// same query in the same run. Each run is a process of its own, so its peak memory is its own:
// the data set held by the query plus whatever the writer keeps.
//
//   BENCH xlsx_export_cells <cells written per run> cells
//   BENCH xlsx_export_cells_per_s <median rate of exportar_excel2> cells/s
//   BENCH xlsx_plain_cells_per_s <median rate of plain libxlsxwriter> cells/s
//   BENCH xlsx_export_rate_ratio <exportar_excel2 / plain, medians> x
//   BENCH xlsx_export_best_ratio <the same on the fastest run of each> x
//   BENCH xlsx_export_cpu_ratio <the same on processor time, medians> x
//   BENCH xlsx_export_peak_mb <largest peak resident memory of an exportar_excel2 run> MB
//   BENCH xlsx_plain_peak_mb <the same for plain libxlsxwriter> MB
//
// The target: a ratio of 0.8 or more, and an export's peak under 100 MB. Every run's cells are
// counted against what the data set gives: a run that wrote nothing would read as a fast one.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseLocation.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogRecorder.h"
#include "reports/framework/C_Print_Form5.h"
#include "reports/yield/YieldDataSets.h"
#include "support/BenchFigures.h"
#include "support/BenchPlant.h"
#include "support/BenchYield.h"

namespace {

constexpr int Scale = 10;
constexpr int Runs = 7;
// The per-order single-process data set of the runs' filter: 10,562 rows and a title row of 16
// columns.
constexpr qint64 ExpectedCells = 169008;
constexpr benchsupport::Target RatioTarget = benchsupport::atLeast(0.8);

void bench(const char *name, double value, const char *unit)
{
    benchsupport::figure(QLatin1StringView(name), value, unit);
}

void bench(const char *name, double value, const char *unit, benchsupport::Target target)
{
    benchsupport::figure(QLatin1StringView(name), value, unit, target);
}

// Plain libxlsxwriter, as a program that writes a query without any layer of ours would, writing
// the same cells as the export: numbers as numbers (an empty one as 0), dates and times as day
// counts in the built-in formats 14 and 22, texts as texts.
void writePlain(db::Query &query, const QString &path)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(path.toLocal8Bit().constData(), &options);
    if (!workbook)
        throw std::runtime_error("libxlsxwriter cannot start a workbook");
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Relatório");
    workbook_add_worksheet(workbook, "Sheet2");
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format_index(date, 14);
    lxw_format *dateTime = workbook_add_format(workbook);
    format_set_num_format_index(dateTime, 22);
    const int columns = query.fieldCount();
    std::vector<db::FieldType> types(columns);
    for (int column = 0; column < columns; ++column) {
        types[column] = query.field(column).dataType();
        worksheet_write_string(sheet, 0, lxw_col_t(column),
                               query.field(column).displayLabel().toUtf8().constData(), nullptr);
    }
    const QDate epoch(1899, 12, 30);
    for (int row = 0; row < query.recordCount(); ++row) {
        for (int column = 0; column < columns; ++column) {
            const QVariant value = query.valueAt(row, column);
            switch (types[column]) {
            case db::FieldType::Float:
            case db::FieldType::Integer:
                worksheet_write_number(sheet, lxw_row_t(row + 1), lxw_col_t(column),
                                       value.toDouble(), nullptr);
                break;
            case db::FieldType::DateTime: {
                const QDateTime moment = value.toDateTime();
                const double serial = epoch.daysTo(moment.date())
                                      + moment.time().msecsSinceStartOfDay() / 86400000.0;
                worksheet_write_number(sheet, lxw_row_t(row + 1), lxw_col_t(column), serial,
                                       moment.time().msecsSinceStartOfDay() ? dateTime : date);
                break;
            }
            default:
                if (!value.isNull())
                    worksheet_write_string(sheet, lxw_row_t(row + 1), lxw_col_t(column),
                                           value.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw std::runtime_error("libxlsxwriter could not write the workbook");
}

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One run in this process: prints "<cells> <seconds> <peak KiB> <processor seconds>".
int runChild(const QString &writer, const QString &location, const QString &path)
{
    QSqlDatabase database = db::openDatabase(db::DatabaseLocation::parse(location),
                                             QStringLiteral("bench-xlsx"));
    yield::YieldFilter filter = benchsupport::benchFilter(database);
    filter.printOption = 1;
    db::Connection::create(QStringLiteral("Data_Base")).attach(database);
    double seconds = 0;
    double processor = 0;
    qint64 cells = 0;
    {
        db::Query query(QStringLiteral("Data_Base"));
        yield::prepareDataSet(query, yield::YieldMode::Single, filter);
        query.open();
        cells = qint64(query.recordCount() + 1) * query.fieldCount();
        ui::DialogRecorder dialogs; // "Deseja visualizar a planilha?" answered No
        dialogs.addAnswer(QMessageBox::No);
        // The form is made before the clock starts: building a window is not the export.
        TF_Print_Form5 form;
        QElapsedTimer timer;
        const double processorStart = processorSeconds();
        timer.start();
        if (writer == QLatin1StringView("export")) {
            form.exportar_excel2(query, path);
            if (dialogs.last().caption != QStringLiteral(".:: Processo Concluído ::."))
                throw std::runtime_error(dialogs.last().text.toStdString());
        } else {
            writePlain(query, path);
        }
        seconds = timer.nsecsElapsed() / 1e9;
        processor = processorSeconds() - processorStart;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld %.6f %ld %.6f\n", static_cast<long long>(cells), seconds, usage.ru_maxrss,
                processor);
    return 0;
}

struct ChildRun
{
    qint64 cells = 0;
    double seconds = 0;
    long peakKib = 0;
    double processorSeconds = 0;
};

ChildRun runOnce(const QString &writer, const QString &location, const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), writer, location, path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw std::runtime_error("a " + writer.toStdString() + " run failed");
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 4)
        throw std::runtime_error("a " + writer.toStdString() + " run said nothing");
    const ChildRun run{fields.at(0).toLongLong(), fields.at(1).toDouble(), fields.at(2).toLong(),
                       fields.at(3).toDouble()};
    benchsupport::expectCount(writer + QStringLiteral(" cells"), run.cells, ExpectedCells);
    if (!(run.seconds > 0 && run.processorSeconds > 0 && run.peakKib > 0))
        throw std::runtime_error("a " + writer.toStdString() + " run measured nothing");
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        const QStringList arguments = app.arguments();
        if (arguments.size() == 5 && arguments.at(1) == QLatin1StringView("--child"))
            return runChild(arguments.at(2), arguments.at(3), arguments.at(4));

        const QString location = benchsupport::cachedEmbeddedDemoPlant(Scale);
        QTemporaryDir work;
        const QString path = work.filePath(QStringLiteral("bench.xlsx"));
        // One of each first, so both read a warm file cache.
        runOnce(QStringLiteral("export"), location, path);
        runOnce(QStringLiteral("plain"), location, path);
        std::vector<double> exportRates, plainRates, exportCpuRates, plainCpuRates;
        long exportPeak = 0, plainPeak = 0;
        qint64 cells = 0;
        for (int run = 0; run < Runs; ++run) {
            const ChildRun ours = runOnce(QStringLiteral("export"), location, path);
            const ChildRun plain = runOnce(QStringLiteral("plain"), location, path);
            cells = ours.cells;
            exportRates.push_back(ours.cells / ours.seconds);
            plainRates.push_back(plain.cells / plain.seconds);
            exportCpuRates.push_back(ours.cells / ours.processorSeconds);
            plainCpuRates.push_back(plain.cells / plain.processorSeconds);
            exportPeak = std::max(exportPeak, ours.peakKib);
            plainPeak = std::max(plainPeak, plain.peakKib);
        }
        const double exportRate = benchsupport::median(exportRates);
        const double plainRate = benchsupport::median(plainRates);
        benchsupport::figure(QStringLiteral("xlsx_export_cells"), double(cells), "cells", 0);
        bench("xlsx_export_cells_per_s", exportRate, "cells/s");
        bench("xlsx_plain_cells_per_s", plainRate, "cells/s");
        bench("xlsx_export_rate_ratio", exportRate / plainRate, "x", RatioTarget);
        // A run takes a fraction of a second: on a shared machine a slow spell can fall on
        // either writer, and the fastest runs show what each costs when nothing interferes.
        bench("xlsx_export_best_ratio",
              *std::max_element(exportRates.begin(), exportRates.end())
                  / *std::max_element(plainRates.begin(), plainRates.end()),
              "x", RatioTarget);
        // On a loaded machine the wall clock also counts the time others had the processor.
        bench("xlsx_export_cpu_ratio",
              benchsupport::median(exportCpuRates) / benchsupport::median(plainCpuRates), "x",
              RatioTarget);
        bench("xlsx_export_peak_mb", exportPeak / 1024.0, "MB", benchsupport::below(100));
        bench("xlsx_plain_peak_mb", plainPeak / 1024.0, "MB");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_xlsx_export: %s\n", e.what());
        return 1;
    }
    return 0;
}
