#include "reports/yield/YieldReport.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/model/Report.h"
#include "platform/reportdata/QueryPipeline.h"
#include "reports/yield/RelatorioAgrupadoLayout.h"
#include "reports/yield/RelatorioUnicoLayout.h"

namespace yield {

class YieldReportPrivate final
{
public:
    explicit YieldReportPrivate(YieldMode mode)
        : mode(mode)
    {
        dataSet.setObjectName(single() ? QStringLiteral("Q_RelatorioUnico")
                                       : QStringLiteral("Q_RelatorioAgrupado"));
        dataSet.setSql(single() ? relatorioUnicoSql() : relatorioAgrupadoSql());
        if (single())
            buildRelatorioUnico(report);
        else
            buildRelatorioAgrupado(report);
        report.setPipeline(&pipeline);
        // The engine runs this inside the print of whoever started it, which reports its
        // failures.
        QObject::connect(&report, &report::Report::beforePrint, &report, [this] { beforePrint(); });
    }

    bool single() const { return mode == YieldMode::Single; }

    void beforePrint()
    {
        const YieldReportHeader header = headerSource ? headerSource() : YieldReportHeader();
        if (single())
            applyRelatorioUnicoHeader(report, header, logoLoaded);
        else
            applyRelatorioAgrupadoHeader(report, header, logoLoaded);
    }

    const YieldMode mode;
    db::Query dataSet{db::DataBaseAlias};
    QueryPipeline pipeline{&dataSet};
    report::Report report;
    YieldReport::HeaderSource headerSource;
    bool logoLoaded = false;
};

YieldReport::YieldReport(YieldMode mode)
    : d(std::make_unique<YieldReportPrivate>(mode))
{}

YieldReport::~YieldReport() = default;

YieldMode YieldReport::mode() const
{
    return d->mode;
}

db::Query &YieldReport::dataSet() const
{
    return d->dataSet;
}

report::Report &YieldReport::report() const
{
    return d->report;
}

void YieldReport::setHeaderSource(HeaderSource source)
{
    d->headerSource = std::move(source);
}

void YieldReport::setHeader(const YieldReportHeader &header)
{
    d->headerSource = [header] { return header; };
}

bool YieldReport::open(const YieldFilter &filter)
{
    d->dataSet.close();
    bindDataSet(d->dataSet, d->mode, filter);
    d->dataSet.open();
    titleColumnsInCapitals(d->dataSet);
    return d->dataSet.isOpen() && !d->dataSet.isEmpty();
}

} // namespace yield
