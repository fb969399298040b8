#pragma once

#include <QVariant>

#include <stdexcept>

#include "reports/yield/YieldDataSets.h"
#include "reports/yield/YieldReportHeader.h"

namespace yield {

// A filter code that the screen's lists or checks would not accept.
class UnknownFilterValue : public std::runtime_error
{
public:
    explicit UnknownFilterValue(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
};

// The product's description as the product field's check finds it (active materials only);
// null when there is none.
QVariant descricaoProduto(double code);
// The shift's description as the shift field's check finds it; null when there is none.
QVariant descricaoTurno(double code);

// The header the screen shows for `filter` when nobody is at the screen: the company, line and
// process texts from the screen's own list statements, the shift and product captions from the
// fields' checks, the days as the date fields display them, the database user. Runs on
// "Data_Base". Throws UnknownFilterValue for a company, line, process, group, shift or product
// the screen would not offer or accept.
YieldReportHeader headerFor(const YieldFilter &filter, YieldMode mode);

} // namespace yield
