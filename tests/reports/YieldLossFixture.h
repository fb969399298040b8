#pragma once

#include <QDate>
#include <QString>

#include "reports/yield/YieldDataSets.h"

// The small plant the loss table and its chart are checked on, and the filters they run with.
namespace yieldloss {

// Company 1, products shoulder (10) to the made products 20 to 50, processes 1 and 2; line 1
// with production stages, where the group 7 runs process 1, then process 2.
inline const QString basePlant = QStringLiteral(R"(
em|1|Frigorifico Um
emp|1
tu|1|Manhã
mt|1|A
pc|1|Desossa
pc|2|Cozimento
pr|100|10|Pernil|KG|1
pr|200|20|Presunto|KG|1
pr|300|30|Apresuntado|KG|1
pr|400|40|Lombo|KG|1
pr|500|50|Bacon|KG|1
lp|1|Linha Um|1|I|1
lpp|1|1|1|1|7
lpp|2|1|2|2|7
)");

// Table <t> makes product <p> (sequence) from one order of process 1 weighing shoulder: the
// programmed input and output, the weighed input and the produced output ("~" for NULL).
inline QString order(int table, int product, const QString &plannedIn, const QString &plannedOut,
                     const QString &in, const QString &out)
{
    QString rows = QStringLiteral("tp|%1|1|1|2024-01-10 08:00:00|~\n"
                                  "itp|%1|%1|%2|1|%3\n")
                       .arg(table)
                       .arg(product)
                       .arg(plannedOut);
    if (!in.isEmpty())
        rows += QStringLiteral("op|%1|%1|1|%2|KG\npd|%1|100|%3|~\n").arg(table).arg(plannedIn, in);
    if (!out.isEmpty())
        rows += QStringLiteral("le|%1|%2|%3|1|~\n").arg(table).arg(product).arg(out);
    return rows;
}

inline QString order(int table, int product, const char *plannedIn, const char *plannedOut,
                     const char *in, const char *out)
{
    return order(table, product, QString::fromLatin1(plannedIn), QString::fromLatin1(plannedOut),
                 QString::fromLatin1(in), QString::fromLatin1(out));
}

// "mode=single|grouped option=0|1" over January 2024 (or "from=yyyy-MM-dd to=yyyy-MM-dd"),
// process 1 or group 7.
inline yield::YieldFilter filterOf(const QString &text, yield::YieldMode *mode)
{
    yield::YieldFilter filter;
    filter.company = 1;
    filter.process = 1;
    filter.groupKey = QStringLiteral("7");
    filter.firstDay = QDate(2024, 1, 1);
    filter.lastDay = QDate(2024, 1, 31);
    for (const QString &word : text.split(QLatin1Char(' '))) {
        if (word.startsWith(QLatin1StringView("from=")))
            filter.firstDay = QDate::fromString(word.mid(5), Qt::ISODate);
        else if (word.startsWith(QLatin1StringView("to=")))
            filter.lastDay = QDate::fromString(word.mid(3), Qt::ISODate);
    }
    *mode = text.contains(QLatin1StringView("mode=grouped")) ? yield::YieldMode::Grouped
                                                             : yield::YieldMode::Single;
    filter.printOption = text.contains(QLatin1StringView("option=1")) ? 1 : 0;
    return filter;
}

} // namespace yieldloss
