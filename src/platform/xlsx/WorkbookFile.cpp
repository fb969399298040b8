/*
 * Streams one export into an xlsx file through libxlsxwriter. The constructor claims the staged
 * target, opens a constant-memory workbook on its temporary file name, and adds the Workbook's
 * sheets in order with three date and time formats. The write methods then add cells, and commit()
 * closes the library workbook and commits the staged file. A library error at construction, on a
 * write or at the close releases both and throws XlsxError, and after commit() or a failure every
 * further call throws.
 */
#include "platform/xlsx/WorkbookFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/io/StagedFile.h"
#include "platform/io/WriteFailure.h"
#include "platform/xlsx/Workbook.h"
#include "platform/xlsx/XlsxError.h"

namespace xlsx {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("xlsx::WorkbookFile", text);
}

// Indexes of the spreadsheet's built-in number formats, passed to format_set_num_format_index.
constexpr int dateFormat = 14;
constexpr int timeFormat = 20;
constexpr int dateTimeFormat = 22;
constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;
// The characters a cell holds at most.
constexpr int maximumTextLength = 32767;

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

lxw_format *builtInFormat(lxw_workbook *workbook, int index)
{
    lxw_format *format = workbook_add_format(workbook);
    format_set_num_format_index(format, uint8_t(index));
    return format;
}

} // namespace

WorkbookFile::WorkbookFile(const Workbook &workbook, const QString &path)
    : m_path(path)
{
    // The target's temporary file is claimed first: a folder that is missing or closed to us
    // shows now, not after every row has been written.
    m_target = std::make_unique<io::StagedFile>(path);
    if (!m_target->open())
        failWith(m_target->errorMessage());

    // Zero-initialised, so every option not set below keeps the library's default.
    lxw_workbook_options options = {};
    // Each row goes to the library's own temporary storage as soon as a later row starts.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    m_workbook = workbook_new_opt(QFile::encodeName(m_target->fileName()).constData(), &options);
    if (!m_workbook)
        fail(tr("Memória insuficiente."));
    m_sheets.reserve(workbook.worksheetCount());
    for (const QString &name : workbook.worksheetNames()) {
        lxw_worksheet *sheet = workbook_add_worksheet(m_workbook, name.toUtf8().constData());
        if (!sheet)
            fail(tr("Nome de planilha inválido: \"%1\".").arg(name));
        m_sheets.push_back(sheet);
    }
    m_dateFormat = builtInFormat(m_workbook, dateFormat);
    m_timeFormat = builtInFormat(m_workbook, timeFormat);
    m_dateTimeFormat = builtInFormat(m_workbook, dateTimeFormat);
}

WorkbookFile::~WorkbookFile()
{
    discard();
}

void WorkbookFile::discard()
{
    if (m_workbook) {
        lxw_workbook_free(m_workbook);
        m_workbook = nullptr;
    }
    m_target.reset();
}

// Never returns, since failWith() always throws.
void WorkbookFile::fail(const QString &reason)
{
    QString message = io::writeFailureHeadline(m_path);
    if (!reason.isEmpty())
        message += QLatin1Char('\n') + reason;
    failWith(message);
}

void WorkbookFile::failWith(const QString &message)
{
    // discard() runs before the throw because an exception from the constructor skips the
    // destructor.
    discard();
    throw XlsxError(message);
}

// m_workbook is null after commit() or a failure, and every write and column call passes through
// this check.
lxw_worksheet *WorkbookFile::sheetAt(int sheet) const
{
    if (!m_workbook)
        throw XlsxError(tr("O arquivo \"%1\" já foi concluído.").arg(shownPath(m_path)));
    return m_sheets.at(sheet);
}

void WorkbookFile::check(int result, int row, int column)
{
    switch (result) {
    case LXW_NO_ERROR:
        return;
    // Under constant memory, a write to a row above one already flushed also reports this code,
    // which is why the message names both causes. Rows and columns are shown 1-based, so row 0
    // appears as 1.
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        fail(tr("A célula da linha %1, coluna %2 está fora dos limites de uma planilha "
                "(%3 linhas, %4 colunas) ou acima de uma linha já gravada.")
                 .arg(row + 1)
                 .arg(column + 1)
                 .arg(LXW_ROW_MAX)
                 .arg(LXW_COL_MAX));
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        fail(tr("O texto da linha %1, coluna %2 passa de %3 caracteres, o máximo de uma célula.")
                 .arg(row + 1)
                 .arg(column + 1)
                 .arg(maximumTextLength));
    default:
        fail(QString::fromUtf8(lxw_strerror(lxw_error(result))));
    }
}

void WorkbookFile::writeText(int sheet, int row, int column, const QString &text)
{
    lxw_worksheet *target = sheetAt(sheet);
    m_utf8 = text.toUtf8();
    check(worksheet_write_string(target, lxw_row_t(row), lxw_col_t(column), m_utf8.constData(),
                                 nullptr),
          row, column);
}

void WorkbookFile::writeNumber(int sheet, int row, int column, double value)
{
    if (!std::isfinite(value)) {
        writeText(sheet, row, column,
                  std::isnan(value) ? QStringLiteral("NaN")
                  : value > 0       ? QStringLiteral("Infinity")
                                    : QStringLiteral("-Infinity"));
        return;
    }
    check(worksheet_write_number(sheetAt(sheet), lxw_row_t(row), lxw_col_t(column), value, nullptr),
          row, column);
}

void WorkbookFile::writeDateTime(int sheet, int row, int column, double serial)
{
    if (!std::isfinite(serial)) {
        // For a non-finite serial, writeNumber writes one of its text cells instead.
        writeNumber(sheet, row, column, serial);
        return;
    }
    lxw_format *format = m_dateTimeFormat;
    // Only the date and time formats are chosen here; any other result keeps the date-and-time
    // format.
    switch (dateTimeFormatOf(serial)) {
    case dateFormat:
        format = m_dateFormat;
        break;
    case timeFormat:
        format = m_timeFormat;
        break;
    }
    check(worksheet_write_number(sheetAt(sheet), lxw_row_t(row), lxw_col_t(column), serial, format),
          row, column);
}

void WorkbookFile::setColumnWidth(int sheet, int column, double width)
{
    check(worksheet_set_column(sheetAt(sheet), lxw_col_t(column), lxw_col_t(column), width,
                               nullptr),
          0, column);
}

void WorkbookFile::commit()
{
    if (!m_workbook)
        throw XlsxError(tr("O arquivo \"%1\" já foi concluído.").arg(shownPath(m_path)));
    // Cleared so that a value left by an earlier call is not reported as the cause of this close.
    errno = 0;
    const lxw_error closed = workbook_close(m_workbook);
    // The library says only which step failed; errno, when it ran out of disk or rights on
    // the way, says why.
    const int error = errno;
    // workbook_close also frees the workbook, so the pointer is dropped before failWith()'s
    // discard() could free it again.
    m_workbook = nullptr;
    if (closed != LXW_NO_ERROR) {
        const QString systemText = error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                              : QString::fromUtf8(lxw_strerror(closed));
        failWith(io::writeFailureMessage(m_path, systemText));
    }
    if (!m_target->commit())
        failWith(m_target->errorMessage());
    m_target.reset();
}

double WorkbookFile::serialOf(const QDateTime &moment)
{
    // Days are counted from 1899-12-30, and the time is a fraction of a day: 1900-01-01 at 12:00
    // gives 2 + 0.5 = 2.5.
    const qint64 days = QDate(1899, 12, 30).daysTo(moment.date());
    return double(days) + double(moment.time().msecsSinceStartOfDay()) / double(msecsPerDay);
}

int WorkbookFile::dateTimeFormatOf(double serial)
{
    const double days = std::floor(serial);
    // An exact comparison, so only a serial with no fraction counts as a date: 45000.0 gives the
    // date format, 0.25 the time format and 2.5 date and time. Serial 0 takes the date format
    // because this test comes first.
    if (serial == days)
        return dateFormat;
    if (days == 0)
        return timeFormat;
    return dateTimeFormat;
}

} // namespace xlsx
