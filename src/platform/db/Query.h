#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

namespace db {

class Connection;
class Dialect;
class Query;
class RowStore;

enum class FieldType { Unknown, Integer, Float, String, DateTime, Blob };

// A value as the server gave it, read as Field reads it: for rows taken without a query's
// fields (Query::readForward). Null reads as 0; PostgreSQL's numeric may come as text.
double floatValue(const QVariant &value);
qint64 integerValue(const QVariant &value);

// One column of an open query, read at the query's current row.
class Field
{
public:
    QString fieldName() const;
    QString displayLabel() const; // the column title for grids; defaults to the name
    void setDisplayLabel(const QString &label) const;
    QString displayFormat() const; // a number format such as "#,0.000;-#,0.000"
    void setDisplayFormat(const QString &format) const;
    bool isVisible() const;
    void setVisible(bool visible) const;
    FieldType dataType() const;
    // The type of the value at the row read: on the embedded server a column may hold values of
    // several types, and dataType() is the one its first value had (or float, if any was).
    // Unknown for null.
    FieldType valueType() const;
    int index() const { return m_index; }

    bool isNull() const;
    QVariant value() const;       // null stays null, types as the server gives them
    QString asString() const;     // null reads as ""; a whole double as digits, no exponent
    double asFloat() const;       // null reads as 0
    qint64 asInteger() const;     // null reads as 0
    QDateTime asDateTime() const; // null reads as an invalid date-time
    QDate asDate() const;         // the day of asDateTime(), read without its time zone
    QByteArray asBytes() const;
    QString displayText() const; // as grids show it: formats applied, null as ""

private:
    friend class Query;
    static constexpr int CurrentRow = -2;
    Field(const Query *query, int index, int row = CurrentRow)
        : m_query(query)
        , m_index(index)
        , m_row(row)
    {}
    int row() const;
    const Query *m_query;
    int m_index;
    int m_row;
};

// A named parameter of a query's statement. Names match without regard to case; a name used
// several times in the statement takes this one value everywhere.
class Param
{
public:
    QString name() const;
    QVariant value() const;
    void setValue(const QVariant &value) const;
    void setAsFloat(double value) const;
    void setAsInteger(qint64 value) const;
    void setAsString(const QString &value) const;
    void setAsDate(const QDate &value) const; // bound as that day at 00:00:00
    void setAsDateTime(const QDateTime &value) const;
    void clear() const; // bound as NULL

private:
    friend class Query;
    Param(Query *query, int index)
        : m_query(query)
        , m_index(index)
    {}
    Query *m_query;
    int m_index;
};

// The text of a statement file, a Qt resource (":/sql/...") or a file, without the line ends at
// its end. Throws DatabaseError when it cannot be read.
QString readStatementFile(const QString &path);

// A statement-based data set on a named connection: statement lines with named parameters,
// open/close/exec, a cursor over the fetched rows, fields, and the after-open and after-scroll
// notifications that screens hang their cascades on.
//
// Opening fetches every row, held compactly (RowStore_p.h); the cursor then moves in memory.
class Query : public QObject
{
    Q_OBJECT

public:
    explicit Query(QObject *parent = nullptr);
    explicit Query(const QString &connectionName, QObject *parent = nullptr);
    ~Query() override;
    Q_DISABLE_COPY(Query)

    QString connectionName() const { return m_connectionName; }
    void setConnectionName(const QString &name);

    // The statement as lines. Changing it closes the query; parameters keep their values by name.
    QStringList sql() const { return m_lines; }
    void setSql(const QStringList &lines);
    void setSql(const QString &text);
    void addSqlLine(const QString &line);
    void clearSql();
    // Loads the statement from a Qt resource (":/sql/...") or file, as readStatementFile() reads
    // it.
    void loadSql(const QString &path);
    QString sqlText() const { return m_lines.join(QLatin1Char('\n')); }

    // Parameters found in the statement, in order of first appearance.
    int paramCount() const;
    QStringList paramNames() const;
    Param paramByName(const QString &name); // throws DatabaseError for an unknown name
    Param param(int index);

    void open(); // runs the statement and fetches its rows; throws DatabaseError
    void close();
    // For a reader that takes each row once, in order (a data set written out as it comes):
    // runs the statement and hands every row to `row` as the server gives it, once `columns`
    // has the column names. No row is held and the query stays as it was (closed, or open on
    // its earlier rows). Throws DatabaseError, also for a failure after some rows were read.
    using ColumnsReader = std::function<void(const QStringList &names)>;
    using RowReader = std::function<void(const QVariantList &values)>;
    void readForward(const ColumnsReader &columns, const RowReader &row);
    int execSql(); // runs a statement that returns no rows; the count of rows affected
    // For a statement run many times with new values: execSql() keeps it prepared on the
    // server between runs, until the statement or the connection changes. Off by default.
    void setKeepPrepared(bool keep);
    bool isOpen() const { return m_open; }

    // Cursor.
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return m_row; } // 0-based; -1 when empty
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    // Makes the first row whose field equals the value current; false (and no move) when none.
    bool locate(const QString &fieldName, const QVariant &value);

    // Fields.
    int fieldCount() const { return int(m_columns.size()); }
    Field field(int index) const;
    Field fieldByName(const QString &name) const; // throws DatabaseError for an unknown name
    Field fieldAt(int row, int index) const;      // a field read at a given row, not the cursor
    bool hasField(const QString &name) const;
    QStringList fieldNames() const;

    // Raw access for models and pipelines.
    QVariant valueAt(int row, int column) const;

Q_SIGNALS:
    // Before the statement runs, once the query is known not to be open yet.
    void beforeOpen();
    void afterOpen();
    void afterScroll();
    void beforeClose();
    void afterClose();

private:
    friend class Field;
    friend class Param;

    struct ParamSlot
    {
        QString name;
        QVariant value;
        bool isDate = false;
    };
    struct Column
    {
        QString name;
        QString label;
        QString format;
        bool visible = true;
        FieldType type = FieldType::Unknown;
    };

    void parseStatement();
    int paramFor(const QString &name, const QVector<ParamSlot> &previous);
    int findParam(const QString &name) const;
    int findColumn(const QString &name) const;
    void setRow(int row, bool always = false);
    QVariant boundValue(const ParamSlot &slot, const Dialect &dialect) const;
    struct ForwardReader
    {
        const ColumnsReader &columns;
        const RowReader &row;
    };
    int run(bool fetch, const ForwardReader *forward = nullptr);

    QString m_connectionName;
    QStringList m_lines;
    QString m_preparedText; // the statement with positional markers
    // m_preparedText as the server of that dialect takes it, kept for the next run.
    QString m_serverText;
    const Dialect *m_serverDialect = nullptr;
    bool m_keepPrepared = false;
    std::optional<QSqlQuery> m_kept;
    const QSqlDriver *m_keptDriver = nullptr;
    QVector<int> m_markerParams; // for each positional marker, its parameter's index
    QVector<ParamSlot> m_params;
    QHash<QString, int> m_paramIndex; // by case-folded name
    QVector<Column> m_columns;
    std::unique_ptr<RowStore> m_rows;
    bool m_parsed = false;
    bool m_open = false;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
    Connection *m_connection = nullptr;
};

} // namespace db
