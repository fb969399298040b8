// The quoting of `pcp050 dataset`'s CSV: fuzzed rows are written with csvRecord() and read back
// with the small RFC 4180 reader below (written from the RFC, not from our writer); every field
// must come back as it went in.

#include "FuzzSupport.h"

#include "reports/yield/CsvRecord.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// RFC 4180: records end in CR LF; a field is either plain (no comma, quote, CR or LF) or
// between double quotes, a quote inside written twice. Nothing when the text breaks the rules.
std::optional<QList<QStringList>> readCsv(const QString &text)
{
    QList<QStringList> records;
    qsizetype at = 0;
    const qsizetype size = text.size();
    // Each pass of this loop reads one record. An empty text gives an empty list, and text that
    // does not end in CR LF is refused at the end.
    while (at < size) {
        QStringList record;
        while (true) {
            QString field;
            if (at < size && text.at(at) == u'"') {
                ++at;
                while (true) {
                    if (at >= size)
                        return std::nullopt; // no closing quote
                    if (text.at(at) == u'"') {
                        // A doubled quote inside quotes becomes one quote, so "a""b" reads as a"b.
                        if (at + 1 < size && text.at(at + 1) == u'"') {
                            field += u'"';
                            at += 2;
                            continue;
                        }
                        // Closing quote. It must be followed by a comma or CR LF, otherwise the
                        // check below refuses the text, as with "a"b.
                        ++at;
                        break;
                    }
                    field += text.at(at++);
                }
            } else {
                const qsizetype start = at;
                // An unquoted field runs to the next comma or CR. A bare quote or LF inside it
                // means the writer should have quoted it.
                while (at < size && text.at(at) != u',' && text.at(at) != u'\r') {
                    if (text.at(at) == u'"' || text.at(at) == u'\n')
                        return std::nullopt; // needed quotes
                    ++at;
                }
                field = text.mid(start, at - start);
            }
            record.append(field);
            if (at < size && text.at(at) == u',') {
                ++at;
                continue;
            }
            // A lone CR without an LF after it also ends up in the refusal below.
            if (at + 1 < size && text.at(at) == u'\r' && text.at(at + 1) == u'\n') {
                at += 2;
                break;
            }
            return std::nullopt; // a record must end in CR LF
        }
        records.append(record);
    }
    return records;
}

// Tells readsBack how to compare, since each kind is written in its own text form.
enum class Kind { Null, Text, Double, Integer, Boolean, Date, DateTime };

struct Value
{
    Kind kind;
    QVariant variant;
};

Value fuzzedValue(FuzzedDataProvider &input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 6)) {
    case 0:
        // A null variant that still carries a type, Double or QString. Either must come out as an
        // empty field.
        return {Kind::Null,
                QVariant(QMetaType(input.ConsumeBool() ? QMetaType::Double : QMetaType::QString))};
    case 1: {
        // The input's raw bytes become the double, so NaN, infinities and denormals occur. With
        // fewer than eight bytes left, the remaining bytes stay zero.
        double value = 0;
        const auto bytes = input.ConsumeBytes<char>(sizeof value);
        if (!bytes.empty())
            std::memcpy(&value, bytes.data(), bytes.size());
        return {Kind::Double, QVariant(value)};
    }
    case 2:
        return {Kind::Integer, QVariant(input.ConsumeIntegral<qlonglong>())};
    case 3:
        return {Kind::Boolean, QVariant(input.ConsumeBool())};
    case 4:
        return {Kind::Date, QVariant(QDate::fromJulianDay(
                                input.ConsumeIntegralInRange<qint64>(1721426, 5373484)))};
    case 5: {
        const QDate day = QDate::fromJulianDay(
            input.ConsumeIntegralInRange<qint64>(1721426, 5373484));
        const QTime time = QTime::fromMSecsSinceStartOfDay(
            input.ConsumeIntegralInRange<int>(0, 86399) * 1000);
        return {Kind::DateTime, QVariant(QDateTime(day, time, Qt::UTC))};
    }
    default:
        // Reached for 6, the only value left.
        return {Kind::Text, QVariant(fuzz::text(input))};
    }
}

bool readsBack(const Value &value, const QString &field)
{
    switch (value.kind) {
    case Kind::Null:
        return field.isEmpty();
    case Kind::Text:
        return field == value.variant.toString();
    case Kind::Double: {
        const double number = value.variant.toDouble();
        bool ok = false;
        const double read = field.toDouble(&ok);
        // NaN never equals itself, so it only has to read back as NaN. Any other value must come
        // back exactly, so the writer has to print enough digits.
        return ok && (std::isnan(number) ? std::isnan(read) : read == number);
    }
    case Kind::Integer:
        return field == QString::number(value.variant.toLongLong());
    case Kind::Boolean:
        return field == (value.variant.toBool() ? u"1" : u"0");
    case Kind::Date:
        return QDate::fromString(field, QStringLiteral("yyyy-MM-dd")) == value.variant.toDate();
    case Kind::DateTime:
        // The field is parsed with the writer's format and compared in ISO form against the UTC
        // value as generated.
        return QDateTime::fromString(field, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                   .toString(Qt::ISODate)
               == value.variant.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    // Every Kind returns above; this line only covers values outside the enum.
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    QList<QList<Value>> rows;
    QString text;
    // Drawn once per input, so every record must have the same field count, checked below.
    const int columns = input.ConsumeIntegralInRange<int>(1, 8);
    for (int row = input.ConsumeIntegralInRange<int>(1, 4); row > 0; --row) {
        QList<Value> values;
        QVariantList variants;
        for (int column = 0; column < columns; ++column) {
            values.append(fuzzedValue(input));
            variants.append(values.back().variant);
        }
        rows.append(values);
        // Records are simply concatenated, so each one from csvRecord must end with its own CR LF
        // for readCsv to split them.
        text += yield::csvRecord(variants);
    }

    const std::optional<QList<QStringList>> read = readCsv(text);
    // fuzz::check aborts on failure, so read is never dereferenced when it is empty.
    fuzz::check(read.has_value(), "the CSV follows RFC 4180", text);
    fuzz::check(read->size() == rows.size(), "one record a row", text);
    for (qsizetype row = 0; row < rows.size(); ++row) {
        fuzz::check(read->at(row).size() == columns, "every field of the row", text);
        for (int column = 0; column < columns; ++column) {
            fuzz::check(readsBack(rows.at(row).at(column), read->at(row).at(column)),
                        "the field reads back", read->at(row).at(column));
        }
    }
    return 0;
}
