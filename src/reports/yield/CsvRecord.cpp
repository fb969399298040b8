/*
 * Turns query values into RFC 4180 CSV text. csvRecord joins the fields that csvField renders, and
 * csvField picks a rendering by the variant's type. Any type that is not numeric, boolean or a
 * date is sent through the quoting rule.
 */
#include "reports/yield/CsvRecord.h"

#include <QDateTime>

#include <cmath>

namespace yield {
namespace {

QString numberText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // no "-0" from a rounded negative
    // Whole numbers as integers, as long as a double holds them exactly.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// For example, a"b comes back as "a""b": wrapped in quotes, with its inner quote doubled. Text
// with no comma, quote, CR or LF comes back unchanged.
QString quoted(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    bool needsQuotes = false;
    for (QChar c : text) {
        if (special.contains(c)) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return text;
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1StringView("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

QString csvField(const QVariant &value)
{
    // A null or invalid variant and an empty text both give an empty field, so the CSV cannot tell
    // them apart.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return quoted(value.toString());
    }
}

QString csvRecord(const QVariantList &values)
{
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += csvField(values.at(i));
    }
    // The terminator is added even for an empty list, which gives a line holding only CR LF.
    return line + QLatin1StringView("\r\n");
}

} // namespace yield
