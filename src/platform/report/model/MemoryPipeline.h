#pragma once

#include "platform/report/model/DataPipeline.h"

#include <QList>

namespace report {

// Rows held in memory: for tests, benchmarks and small reports built from computed values.
class MemoryPipeline : public DataPipeline
{
public:
    explicit MemoryPipeline(const QStringList &fieldNames = {});

    void setFieldNames(const QStringList &names) { m_fields = names; }
    // A row shorter than the field list reads NULL in the missing fields.
    void addRow(const QVariantList &values) { m_rows.append(values); }
    void clear() { m_rows.clear(); }

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

} // namespace report
