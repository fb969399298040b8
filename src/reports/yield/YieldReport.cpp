#include "reports/yield/YieldReport.h"

#include <QPointer>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/model/DataText.h"
#include "platform/report/model/Group.h"
#include "platform/report/model/Report.h"
#include "platform/reportdata/QueryPipeline.h"
#include "reports/framework/SummarySheet.h"
#include "reports/yield/RelatorioAgrupadoLayout.h"
#include "reports/yield/RelatorioUnicoLayout.h"
#include "reports/yield/YieldLossChart.h"
#include "reports/yield/YieldLossSheet.h"
#include "reports/yield/YieldPeriodChart.h"
#include "reports/yield/YieldPeriodSeries.h"

namespace yield {

namespace {

// The field the out-of-tolerance marks print: "*" on the records of a row out of tolerance.
constexpr QLatin1StringView MarkField("MARCA_TOLERANCIA");
// The marks stand at the left of the yield column (right of its divider at 263.5 mm in both
// layouts), clear of the figure, which is set against the column's right edge.
constexpr double MarkLeft = 263.9;
constexpr double MarkWidth = 1.8;
constexpr QRgb AlertColour = qRgb(176, 32, 32); // the chart's

// The data set's rows as the report reads them, with the marks as one more field.
class MarkedPipeline final : public report::DataPipeline
{
public:
    explicit MarkedPipeline(db::Query *query)
        : m_rows(query)
    {}

    void setMarks(const YieldLossTable &table) { m_table = table; }
    void clearMarks() { m_table = YieldLossTable(); }

    // The engine asks for the names before it reads a value of a run.
    QStringList fieldNames() const override
    {
        QStringList names = m_rows.fieldNames();
        m_markField = int(names.size());
        return names << MarkField;
    }
    int rowCount() const override { return m_rows.rowCount(); }
    QVariant value(int row, int field) const override
    {
        if (field != m_markField)
            return m_rows.value(row, field);
        return m_table.recordOutOfTolerance(row) ? QVariant(QStringLiteral("*"))
                                                 : QVariant(QMetaType(QMetaType::QString));
    }

private:
    QueryPipeline m_rows;
    YieldLossTable m_table;
    mutable int m_markField = -1;
};

// A mark beside the figure of `yieldField` in `band`, hidden until the chart is on.
report::DataText *addMark(report::Band *band, const QString &name, const QString &yieldField)
{
    const report::DataText *figure = nullptr;
    for (report::Element *element : band->elements()) {
        auto *text = dynamic_cast<report::DataText *>(element);
        if (text && text->field() == yieldField)
            figure = text;
    }
    Q_ASSERT(figure);
    auto *mark = band->add<report::DataText>(name);
    mark->setGeometry(MarkLeft, figure->top(), MarkWidth, figure->height());
    mark->setField(MarkField);
    QFont font = figure->font();
    font.setBold(true);
    mark->setFont(font);
    mark->setColour(QColor(AlertColour));
    mark->setAlignment(Qt::AlignLeft);
    mark->setVisible(false);
    return mark;
}

} // namespace

class YieldReportPrivate final
{
public:
    explicit YieldReportPrivate(YieldMode mode)
        : mode(mode)
    {
        dataSet.setObjectName(single() ? QStringLiteral("Q_RelatorioUnico")
                                       : QStringLiteral("Q_RelatorioAgrupado"));
        dataSet.setSql(single() ? relatorioUnicoSql() : relatorioAgrupadoSql());
        if (single()) {
            buildRelatorioUnico(report);
            // Per order a row of the loss table is a production table, accumulated a product.
            orderMark = addMark(report.group(1)->footer(), QStringLiteral("ppTxtMarcaOp"),
                                QStringLiteral("PERCENTUAL_RENDIMENTO_OP"));
            accumulatedMark = addMark(report.group(0)->footer(),
                                      QStringLiteral("ppTxtMarcaProduto"),
                                      QStringLiteral("PERCENTUAL_RENDIMENTO_PRODUTO"));
        } else {
            buildRelatorioAgrupado(report);
            // Each line of the grouped report is a row of the loss table.
            orderMark = addMark(report.detail(), QStringLiteral("ppTxtMarcaAgrupar"),
                                QStringLiteral("RENDIMENTO_TOTAL"));
        }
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
        // One pass over the rows for the marks and the chart alike.
        printedTable = chartOn ? lossTable() : YieldLossTable();
        pipeline.setMarks(printedTable);
        const bool marks = chartOn && tolerance > 0;
        if (single()) {
            accumulatedMark->setVisible(marks && !perOrder);
            orderMark->setVisible(marks && perOrder);
        } else {
            orderMark->setVisible(marks);
        }
    }

    YieldLossTable lossTable() const
    {
        return YieldLossTable::fromDataSet(dataSet, mode, perOrder, tolerance);
    }

    const YieldMode mode;
    db::Query dataSet{db::DataBaseAlias};
    MarkedPipeline pipeline{&dataSet};
    report::Report report;
    report::DataText *orderMark = nullptr;
    report::DataText *accumulatedMark = nullptr;
    // The table of the last run, which the chart draws.
    YieldLossTable printedTable;
    YieldReport::HeaderSource headerSource;
    bool logoLoaded = false;
    bool perOrder = false;
    bool chartOn = false;
    double tolerance = DefaultYieldTolerance;
    YieldLossChart chart{[this] { return printedTable; }};
    // The filter of the last open, which the period chart reads its days with.
    YieldFilter filter;
    YieldPeriodChart periodChart{
        [this] { return YieldPeriodSeries::ofReport(dataSet, mode, filter); }};
    // A child of the data set while the chart is on.
    QPointer<SummarySheet> summarySheet;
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
    d->perOrder = filter.printOption == 1;
    d->filter = filter;
    bindDataSet(d->dataSet, d->mode, filter);
    d->dataSet.open();
    titleColumnsInCapitals(d->dataSet);
    return d->dataSet.isOpen() && !d->dataSet.isEmpty();
}

void YieldReport::setChart(bool on, double tolerance)
{
    d->chartOn = on;
    d->tolerance = tolerance;
    d->report.clearSections();
    delete d->summarySheet;
    if (!on)
        return;
    d->report.addSection(&d->chart);
    d->report.addSection(&d->periodChart);
    // The preview's export writes the chart's table beside the rows.
    d->summarySheet = new SummarySheet(d->dataSet, QStringLiteral("Resumo"),
                                       [this](xlsx::WorkbookFile &file, int sheet) {
                                           writeLossSheet(d->lossTable(), file, sheet);
                                       });
}

} // namespace yield
