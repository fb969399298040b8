#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace yield {

// The text of the data set's CSV (RFC 4180), apart from where the values come from. NULL is an
// empty field; numbers use '.' without grouping, in the shortest form that reads back to the
// same double (whole numbers without a point); texts as stored, quoted only where RFC 4180
// needs it.

// One field as it appears in the CSV, quoting included.
QString csvField(const QVariant &value);

// One line: the fields separated by commas, ended by CR LF.
QString csvRecord(const QVariantList &values);

} // namespace yield
