#pragma once

#include <QStringList>
#include <QVariant>

namespace report {

// The rows a report reads, as the report engine sees them: named fields and rows addressed by
// number. The engine never runs SQL; a query adapter or an in-memory table stands behind this.
class DataPipeline
{
public:
    virtual ~DataPipeline() = default;

    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    // NULL is an invalid (null) QVariant. `field` is an index into fieldNames().
    virtual QVariant value(int row, int field) const = 0;

    // Case-insensitive, as the plants' field names are; -1 when there is no such field.
    int fieldIndex(const QString &name) const;
};

} // namespace report
