/*
 * Runs a statement on a named connection and keeps every fetched row in memory, with Field and
 * Param as small handles that read and write the owning Query's column and parameter slots through
 * a pointer and an index. setSql() parses the text at once into positional markers, carrying
 * parameter values over by name. run() prepares the text through the connection's dialect, binds
 * every marker and either reports rows affected, streams rows to a reader, or fills the RowStore
 * and settles each column's type. open() registers the query with its Connection and close()
 * unregisters it; cursor moves go through setRow(), which emits afterScroll. A handle is only
 * usable while its Query lives.
 */
#include "platform/db/Query.h"

#include <QFile>
#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <optional>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/RowStore_p.h"
#include "platform/db/StatementLexer.h"
#include "platform/format/DisplayFormat.h"

namespace db {

namespace {

// A connection the server has ended refuses every further statement without a word; the user
// would read an empty message. libpq's own wording for that case is given instead.
QString failureText(const QSqlQuery &query, const QSqlDatabase &database)
{
    // Falls back to a fixed message, chosen by whether the connection is still open, when the
    // driver gives no text.
    const QString text = errorText(query.lastError());
    if (!text.isEmpty())
        return text;
    return database.isOpen() ? QStringLiteral("the database refused the statement")
                             : QStringLiteral("no connection to the server");
}

// Bool counts as an integer; types not listed, such as a time of day, are Unknown. Also fed a null
// QVariant that carries only a driver's declared type.
FieldType typeOfValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Bool:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        return FieldType::String;
    default:
        return FieldType::Unknown;
    }
}

// Examples: 1e6 gives "1000000" and 3.0 gives "3", while 0.1 takes the 'g' branch and gives "0.1".
// The zero test also catches -0.0, since -0.0 == 0.
QString numberText(double value)
{
    // A code or a count read as a double is a whole number: "1000000", never "1e+06", which a
    // pick list's result or a text cell would hand on as written.
    if (value == 0)
        return QStringLiteral("0"); // no "-0"
    // Infinities and NaN fail isfinite and fall through to 'g'.
    if (std::isfinite(value) && std::trunc(value) == value)
        return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Field

QString Field::fieldName() const
{
    // The index is checked only when the handle is made by field(), fieldByName() or fieldAt().
    return m_query->m_columns.at(m_index).name;
}

QString Field::displayLabel() const
{
    const auto &column = m_query->m_columns.at(m_index);
    return column.label.isEmpty() ? column.name : column.label;
}

void Field::setDisplayLabel(const QString &label) const
{
    // Setters are const so that handles from the const field() can still change presentation; only
    // column metadata changes, never row data.
    const_cast<Query *>(m_query)->m_columns[m_index].label = label;
}

QString Field::displayFormat() const
{
    return m_query->m_columns.at(m_index).format;
}

void Field::setDisplayFormat(const QString &format) const
{
    const_cast<Query *>(m_query)->m_columns[m_index].format = format;
}

bool Field::isVisible() const
{
    return m_query->m_columns.at(m_index).visible;
}

void Field::setVisible(bool visible) const
{
    const_cast<Query *>(m_query)->m_columns[m_index].visible = visible;
}

FieldType Field::dataType() const
{
    return m_query->m_columns.at(m_index).type;
}

FieldType Field::valueType() const
{
    const QVariant v = value();
    return v.isNull() ? FieldType::Unknown : typeOfValue(v);
}

int Field::row() const
{
    // CurrentRow (-2) follows the cursor; fieldAt() pins a fixed row instead.
    return m_row == CurrentRow ? m_query->m_row : m_row;
}

QVariant Field::value() const
{
    const int r = row();
    // An out-of-range row, including the -1 cursor of an empty query, reads as null, so each as*
    // accessor returns its null value.
    if (r < 0 || r >= m_query->recordCount())
        return {};
    return m_query->m_rows->value(r, m_index);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    // Doubles go through numberText() and date-times through a fixed pattern with a space, not a
    // 'T', between day and time.
    if (v.metaType().id() == QMetaType::Double)
        return numberText(v.toDouble());
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

double floatValue(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

qint64 integerValue(const QVariant &value)
{
    if (value.isNull())
        return 0;
    // Doubles truncate toward zero: 2.9 gives 2 and -2.9 gives -2. Other types go through
    // QVariant's own conversion.
    if (value.metaType().id() == QMetaType::Double)
        return qint64(value.toDouble());
    return value.toLongLong();
}

double Field::asFloat() const
{
    return floatValue(value());
}

qint64 Field::asInteger() const
{
    return integerValue(value());
}

QDateTime Field::asDateTime() const
{
    // Reads through the SQLite dialect's conversion, whatever server the query ran on.
    return Dialect::sqlite().readDateTime(value());
}

QDate Field::asDate() const
{
    return Dialect::sqlite().readDate(value());
}

QByteArray Field::asBytes() const
{
    return value().toByteArray();
}

QString Field::displayText() const
{
    // One formatting routine for grids and reports.
    const QString pattern = displayFormat();
    // With no pattern set the default display text is used.
    return pattern.isEmpty() ? format::DisplayFormat::displayText(value())
                             : format::DisplayFormat::apply(pattern, value());
}

// ---------------------------------------------------------------------------------------------
// Param

QString Param::name() const
{
    return m_query->m_params.at(m_index).name;
}

QVariant Param::value() const
{
    return m_query->m_params.at(m_index).value;
}

void Param::setValue(const QVariant &value) const
{
    // isDate is derived from the value's type so binding later routes dates through the dialect; a
    // QDate widens to the start of that day, so a date slot holds a QDateTime.
    auto &slot = m_query->m_params[m_index];
    const int type = value.metaType().id();
    slot.isDate = type == QMetaType::QDate || type == QMetaType::QDateTime;
    if (type == QMetaType::QDate)
        slot.value = value.toDate().startOfDay();
    else
        slot.value = value;
}

void Param::setAsFloat(double value) const
{
    setValue(value);
}

void Param::setAsInteger(qint64 value) const
{
    setValue(value);
}

void Param::setAsString(const QString &value) const
{
    // A null QString becomes an empty, non-null one, so this binds "" and not NULL; clear() is the
    // way to bind NULL.
    setValue(value.isNull() ? QString(QLatin1StringView("")) : value);
}

void Param::setAsDate(const QDate &value) const
{
    // An invalid date is stored as a null variant typed QDateTime, so it still binds through the
    // dialect's date path.
    setValue(value.isValid() ? QVariant(value.startOfDay())
                             : QVariant(QMetaType(QMetaType::QDateTime)));
    m_query->m_params[m_index].isDate = true;
}

void Param::setAsDateTime(const QDateTime &value) const
{
    setValue(value.isValid() ? QVariant(value) : QVariant(QMetaType(QMetaType::QDateTime)));
    m_query->m_params[m_index].isDate = true;
}

void Param::clear() const
{
    // Dropping the date flag too makes the slot bind as a plain null.
    m_query->m_params[m_index].value = QVariant();
    m_query->m_params[m_index].isDate = false;
}

// ---------------------------------------------------------------------------------------------
// Query

Query::Query(QObject *parent)
    : Query(DataBaseAlias, parent)
{}

// One RowStore is made here and reused by every later open.
Query::Query(const QString &connectionName, QObject *parent)
    : QObject(parent)
    , m_connectionName(connectionName)
    , m_rows(std::make_unique<RowStore>())
{}

Query::~Query()
{
    // m_connection is set only while open, so a closed query has nothing to unregister.
    if (m_connection)
        m_connection->unregisterOpenQuery(this);
}

void Query::setConnectionName(const QString &name)
{
    // The kept statement was prepared on the old connection and cannot serve the new one.
    close();
    m_kept.reset();
    m_connectionName = name;
}

void Query::setKeepPrepared(bool keep)
{
    m_keepPrepared = keep;
    // Turning keeping off frees a statement already kept.
    if (!keep)
        m_kept.reset();
}

void Query::setSql(const QStringList &lines)
{
    // Closing first means rows of the old statement never sit under the new text.
    close();
    m_lines = lines;
    m_parsed = false;
    parseStatement();
}

void Query::setSql(const QString &text)
{
    // sqlText() joins on '\n', so the text round-trips through m_lines.
    setSql(text.split(QLatin1Char('\n')));
}

void Query::addSqlLine(const QString &line)
{
    // Each added line reparses the whole statement.
    QStringList lines = m_lines;
    lines.append(line);
    setSql(lines);
}

void Query::clearSql()
{
    setSql(QStringList());
}

QString readStatementFile(const QString &path)
{
    QFile file(path);
    // A missing resource or file becomes a DatabaseError naming the path.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DatabaseError(QStringLiteral("Statement file \"%1\" not found").arg(path));
    QString text = QString::fromUtf8(file.readAll());
    // Only trailing line ends go: "SELECT 1\n\n" reads as "SELECT 1".
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void Query::loadSql(const QString &path)
{
    setSql(readStatementFile(path));
}

// Turns ":name" markers into positional ones, outside literals, quoted names and comments,
// and leaves the comments out of the text sent.
// "::" (a cast) and ":=" are not markers. Parameters keep their values across statement
// changes when the new statement uses the same name.
void Query::parseStatement()
{
    // Copied before clearing so paramFor() can carry old values over.
    const QVector<ParamSlot> previous = m_params;
    m_params.clear();
    m_paramIndex.clear();
    m_markerParams.clear();
    const QString text = sqlText();
    QString out;
    out.reserve(text.size());
    StatementLexer lexer(text);
    for (StatementLexer::Token token = lexer.next(); token.kind != StatementLexer::Kind::End;
         token = lexer.next()) {
        switch (token.kind) {
        case StatementLexer::Kind::Comment:
            // Comments do not travel: the driver would take a colon inside one for a marker.
            out += QLatin1Char(' ');
            break;
        case StatementLexer::Kind::Marker:
            // Each occurrence adds an entry; ":e and :e" gives two markers both pointing at slot
            // 0.
            m_markerParams.append(paramFor(token.name().toString(), previous));
            out += QLatin1Char('?');
            break;
        default:
            out += token.text;
            break;
        }
    }
    m_preparedText = out;
    // The text changed, so the cached server text and any kept statement no longer match it.
    m_serverDialect = nullptr;
    m_kept.reset();
    m_parsed = true;
}

// The index of the parameter called `name`, added with the value it had in `previous` (the
// parameters of the statement before) when it is new.
int Query::paramFor(const QString &name, const QVector<ParamSlot> &previous)
{
    // A name already seen in this statement reuses its slot.
    const int index = findParam(name);
    if (index >= 0)
        return index;
    ParamSlot slot;
    slot.name = name;
    for (const ParamSlot &old : previous) {
        if (old.name.compare(name, Qt::CaseInsensitive) == 0) {
            slot.value = old.value;
            slot.isDate = old.isDate;
        }
    }
    m_params.append(slot);
    // Keys are case-folded so ":Empresa" and ":empresa" share one slot, which keeps the spelling
    // of its first appearance.
    m_paramIndex.insert(name.toCaseFolded(), int(m_params.size()) - 1);
    return int(m_params.size()) - 1;
}

int Query::findParam(const QString &name) const
{
    // A statement that inserts many rows at once has thousands of them.
    QString wanted = name;
    // Lookups accept the name with or without its colon.
    if (wanted.startsWith(QLatin1Char(':')))
        wanted.remove(0, 1);
    return m_paramIndex.value(wanted.toCaseFolded(), -1);
}

int Query::paramCount() const
{
    return int(m_params.size());
}

QStringList Query::paramNames() const
{
    QStringList names;
    for (const ParamSlot &slot : m_params)
        names.append(slot.name);
    return names;
}

Param Query::paramByName(const QString &name)
{
    const int index = findParam(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Parameter \"%1\" not found").arg(name));
    return Param(this, index);
}

Param Query::param(int index)
{
    if (index < 0 || index >= m_params.size())
        throw DatabaseError(QStringLiteral("Parameter index %1 out of range").arg(index));
    return Param(this, index);
}

QVariant Query::boundValue(const ParamSlot &slot, const Dialect &dialect) const
{
    // Only slots flagged as dates go through the dialect; the rest bind as stored.
    if (slot.isDate)
        return dialect.dateTimeParameter(slot.value.toDateTime());
    return slot.value;
}

int Query::run(bool fetch, const ForwardReader *forward)
{
    Connection &connection = Connection::byName(m_connectionName);
    QSqlDatabase database = connection.database();
    const Dialect &dialect = Dialect::of(database);

    // Only runs that fetch nothing may reuse a kept statement.
    const bool keep = m_keepPrepared && !fetch;
    // A different driver object means another or reopened connection, where the kept statement is
    // of no use.
    if (keep && m_kept && m_keptDriver != database.driver())
        m_kept.reset();
    std::optional<QSqlQuery> local;
    // The local query is built only when no kept one is reused.
    QSqlQuery &query = keep && m_kept ? *m_kept : local.emplace(database);
    if (!(keep && m_kept)) {
        query.setForwardOnly(true);
        // Asks the driver for numeric columns as doubles.
        query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        // The dialect rewrite is cached and redone only when the dialect changes.
        if (m_serverDialect != &dialect) {
            m_serverText = dialect.serverStatement(m_preparedText);
            m_serverDialect = &dialect;
        }
        if (!query.prepare(m_serverText))
            throw DatabaseError(failureText(query, database));
    }
    // Marker i binds the value of the parameter it points to, so a repeated name binds the same
    // value at each place.
    for (int marker = 0; marker < m_markerParams.size(); ++marker)
        query.bindValue(marker, boundValue(m_params.at(m_markerParams.at(marker)), dialect));
    if (!query.exec())
        throw DatabaseError(failureText(query, database));
    if (!fetch) {
        // Counted before the query is finished and moved into m_kept.
        const int affected = query.numRowsAffected();
        if (keep && !m_kept) {
            query.finish();
            // Moved in only after a first successful run, together with the driver it belongs to.
            m_kept.emplace(std::move(query));
            m_keptDriver = database.driver();
        }
        return affected;
    }

    const QSqlRecord record = query.record();
    const int count = record.count();
    // The streaming path leaves m_columns and m_rows untouched and returns the number of rows
    // handed on; one values list is reused for every row.
    if (forward) {
        QStringList names;
        names.reserve(count);
        for (int c = 0; c < count; ++c)
            names.append(record.fieldName(c));
        forward->columns(names);
        QVariantList values(count);
        int rows = 0;
        while (query.next()) {
            for (int c = 0; c < count; ++c)
                values[c] = query.value(c);
            forward->row(values);
            ++rows;
        }
        // next() returning false also ends a failed fetch, so the error is checked after the loop.
        if (query.lastError().isValid())
            throw DatabaseError(failureText(query, database));
        return rows;
    }
    m_columns.clear();
    m_columns.reserve(count);
    for (int c = 0; c < count; ++c) {
        Column column;
        column.name = record.fieldName(c);
        // The declared type comes from an empty QVariant of the driver's field type.
        column.type = typeOfValue(QVariant(record.field(c).metaType()));
        m_columns.append(column);
    }
    // First non-null type wins, but Float always overrides: values 1, 2.5, 3 make the column
    // Float, while "a", 2 leave it String.
    QVector<FieldType> seen(count, FieldType::Unknown);
    m_rows->reset(count);
    while (query.next()) {
        for (int c = 0; c < count; ++c) {
            const QVariant v = query.value(c);
            if (!v.isNull()) {
                const FieldType type = typeOfValue(v);
                // One real value makes the whole column a float column.
                if (seen[c] == FieldType::Unknown || type == FieldType::Float)
                    seen[c] = type;
            }
            m_rows->append(c, v);
        }
        m_rows->endRow();
    }
    if (query.lastError().isValid())
        throw DatabaseError(failureText(query, database));
    // Columns with only nulls keep their declared type.
    m_rows->endFill();
    for (int c = 0; c < count; ++c) {
        if (seen[c] != FieldType::Unknown)
            m_columns[c].type = seen[c];
    }
    return m_rows->rowCount();
}

void Query::open()
{
    // Already open means no rerun; close() or a new statement is needed to refetch.
    if (m_open)
        return;
    Q_EMIT beforeOpen();
    // On failure rows and columns are emptied and the query stays closed before the error is
    // rethrown.
    m_rows->clear();
    try {
        run(true);
    } catch (...) {
        m_rows->clear();
        m_columns.clear();
        throw;
    }
    m_open = true;
    // Registration happens only after a successful run.
    m_connection = &Connection::byName(m_connectionName);
    m_connection->registerOpenQuery(this);
    // The cursor starts on the first row; eof is set only when there are no rows, and afterScroll
    // fires only when there is a row.
    m_row = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    Q_EMIT afterOpen();
    if (!isEmpty())
        Q_EMIT afterScroll();
}

void Query::readForward(const ColumnsReader &columns, const RowReader &row)
{
    // The reader holds references to the callbacks, which live for the length of this call.
    const ForwardReader reader{columns, row};
    run(true, &reader);
}

void Query::close()
{
    if (!m_open)
        return;
    Q_EMIT beforeClose();
    // Columns stay until the next open rebuilds them, which resets labels, formats and visibility
    // set on fields.
    m_open = false;
    m_rows->clear();
    m_row = -1;
    m_eof = m_bof = true;
    if (m_connection) {
        m_connection->unregisterOpenQuery(this);
        m_connection = nullptr;
    }
    Q_EMIT afterClose();
}

int Query::execSql()
{
    // Any open result set is closed before the statement runs.
    close();
    return run(false);
}

// Stepping notifies only when the row changes; jumping (first, last, a successful locate)
// always notifies, even onto the current row, so that a list's row-change handler reruns when
// a picker is given a key again after the list was reopened.
void Query::setRow(int row, bool always)
{
    if (isEmpty())
        return;
    // Out-of-range rows clamp: moveTo(99) on 10 rows lands on row 9, moveTo(-5) on row 0.
    row = qBound(0, row, recordCount() - 1);
    const bool changed = row != m_row;
    m_row = row;
    if (changed || always)
        Q_EMIT afterScroll();
}

void Query::first()
{
    m_bof = true;
    m_eof = isEmpty();
    setRow(0, true);
}

void Query::last()
{
    m_eof = true;
    m_bof = isEmpty();
    setRow(recordCount() - 1, true);
}

void Query::next()
{
    // At the last row next() sets eof and neither moves nor notifies.
    if (isEmpty() || m_row >= recordCount() - 1) {
        m_eof = true;
        return;
    }
    m_bof = false;
    setRow(m_row + 1);
}

void Query::prior()
{
    // At the first row prior() sets bof and neither moves nor notifies.
    if (isEmpty() || m_row <= 0) {
        m_bof = true;
        return;
    }
    m_eof = false;
    setRow(m_row - 1);
}

void Query::moveTo(int row)
{
    if (isEmpty())
        return;
    // Both flags clear even when the row was clamped.
    m_bof = m_eof = false;
    setRow(row);
}

bool Query::locate(const QString &fieldName, const QVariant &value)
{
    const int column = findColumn(fieldName);
    if (column < 0)
        throw DatabaseError(QStringLiteral("Field \"%1\" not found").arg(fieldName));
    for (int r = 0; r < recordCount(); ++r) {
        const QVariant cell = m_rows->value(r, column);
        // Nulls never match, so searching for a null finds nothing.
        if (cell.isNull() || value.isNull())
            continue;
        bool equal = false;
        const FieldType cellType = typeOfValue(cell);
        // Numeric cells compare as doubles: an Integer cell 5 matches "5.0". A value that cannot
        // be read as a number matches no numeric cell; other cells compare as text.
        if ((cellType == FieldType::Integer || cellType == FieldType::Float)
            && value.canConvert<double>()) {
            bool ok = false;
            const double wanted = value.toDouble(&ok);
            equal = ok && cell.toDouble() == wanted;
        } else {
            equal = cell.toString() == value.toString();
        }
        if (equal) {
            m_bof = m_eof = false;
            setRow(r, true);
            return true;
        }
    }
    return false;
}

int Query::findColumn(const QString &name) const
{
    // Linear, case-insensitive scan; with duplicate column names the first one wins.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field Query::field(int index) const
{
    if (index < 0 || index >= m_columns.size())
        throw DatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
    return Field(this, index);
}

Field Query::fieldByName(const QString &name) const
{
    const int index = findColumn(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field \"%1\" not found").arg(name));
    return Field(this, index);
}

// The row is not checked here; value() reads an out-of-range row as null.
Field Query::fieldAt(int row, int index) const
{
    if (index < 0 || index >= m_columns.size())
        throw DatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
    return Field(this, index, row);
}

bool Query::hasField(const QString &name) const
{
    return findColumn(name) >= 0;
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (const Column &column : m_columns)
        names.append(column.name);
    return names;
}

int Query::recordCount() const
{
    return m_rows->rowCount();
}

QVariant Query::valueAt(int row, int column) const
{
    // Reads straight from the row store, bypassing the cursor.
    return m_rows->value(row, column);
}

} // namespace db
