/*
 * Finds a field's position in the pipeline's own field list by a name match that ignores case.
 */
#include "platform/report/model/DataPipeline.h"

namespace report {

int DataPipeline::fieldIndex(const QString &name) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        // The first match wins; with no match the result is -1.
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace report
