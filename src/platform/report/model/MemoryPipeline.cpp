/*
 * Serves in-memory rows by index, and reads NULL outside the stored rows.
 */
#include "platform/report/model/MemoryPipeline.h"

namespace report {

MemoryPipeline::MemoryPipeline(const QStringList &fieldNames)
    : m_fields(fieldNames)
{}

QVariant MemoryPipeline::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const QVariantList &values = m_rows.at(row);
    // A negative field index, one past the field list, or a row shorter than the field list all
    // read NULL.
    return field >= 0 && field < values.size() ? values.at(field) : QVariant();
}

} // namespace report
