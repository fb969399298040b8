/*
 * Lists the accounting inconsistencies held on the server, both in a grid and in a printable
 * report, and both are fed by one query, Q_Inconsistencia, loaded from a resource file. The
 * constructor adds the Imprime button and builds the query with its table model and report
 * pipeline, the grid with its total footer, and the report layout. It then reads the company and
 * period texts and opens the query. Each open or close of the query runs updateFooter, which
 * recounts the total and sets again which fields show, with their captions, widths and date
 * delegate. Just before the report prints, its company and period labels are filled in.
 */
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/QueryTableModel.h"
#include "platform/format/DisplayFormat.h"
#include "platform/format/FormatSettings.h"
#include "platform/report/devices/Print.h"
#include "platform/report/model/DataText.h"
#include "platform/report/model/Label.h"
#include "platform/report/model/Line.h"
#include "platform/report/model/Report.h"
#include "platform/report/model/SystemText.h"
#include "platform/reportdata/QueryPipeline.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FormToolBar.h"
#include "session/U_VELTO.h"

TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// One grid column: its caption, the query field it shows, and its width in pixels. updateFooter
// matches the field names without regard to case.
struct GridColumn
{
    const char16_t *caption;
    const char *field;
    int width; // 0: the rest of the grid
};

// Listed in display order. A zero width sets no width, so the last column keeps the stretch the
// header gives it.
constexpr GridColumn gridColumns[] = {
    {u"Empresa", "CODIGO_EMPRESA", 76},
    {u"Data", "DATA", 74},
    {u"Chave", "CHAVE", 69},
    {u"Espécie", "ESPECIE", 126},
    {u"Documento", "DOCUMENTO", 146},
    {u"Descrição", "DESCRICAO", 0},
};

// The printout's column titles and the detail line's fields, in millimetres from the left
// margin.
struct PrintColumn
{
    const char16_t *title;
    double titleLeft;
    const char *field;
    double left;
    double width;
    bool alignedRight;
};

// Titles and values are placed separately. For example, Chave's title starts at 40.2 mm, while its
// right-aligned value spans 31.0 to 48.5 mm. The last value prints DESCRICAO_ERRO, whereas the
// grid shows DESCRICAO.
constexpr PrintColumn printColumns[] = {
    {u"Empresa", 0.8, "CODIGO_EMPRESA", 0.5, 11.1, true},
    {u"Data", 13.2, "DATA", 13.2, 16.9, false},
    {u"Chave", 40.2, "CHAVE", 31.0, 17.5, true},
    {u"Espécie", 49.5, "ESPECIE", 49.2, 36.0, false},
    {u"Documento", 86.5, "DOCUMENTO", 86.5, 20.6, false},
    {u"Descrição", 108.0, "DESCRICAO_ERRO", 108.0, 85.5, false},
};

// The length of every horizontal rule. The last print column ends at 108.0 + 85.5 = 193.5 mm,
// inside it.
constexpr double fullWidth = 202.1;

// Dates are text on the embedded plant and timestamps on the server: the printout shows them
// both as the module's short date.
class InconsistenciaPipeline : public QueryPipeline
{
public:
    using QueryPipeline::QueryPipeline;

    // Only non-null values of a field named DATA (in any case) are converted. The field reads the
    // row's value again as a date-time, so text from the embedded plant and timestamps from the
    // server reach the report as the same type.
    QVariant value(int row, int field) const override
    {
        const QVariant raw = QueryPipeline::value(row, field);
        // With no query there is no field name to check, so the raw value passes through
        // unchanged.
        if (raw.isNull() || !query()
            || query()->field(field).fieldName().compare(QLatin1StringView("DATA"),
                                                         Qt::CaseInsensitive)
                   != 0)
            return raw;
        return QVariant(query()->fieldAt(row, field).asDateTime());
    }
};

// The grid's DATA column: a date-time read as text from the embedded plant shows as a date.
class DateColumnDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Reads the value with the SQLite dialect's date-time reading. When that gives no valid
    // date-time, the default display text is used instead.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        const QDateTime moment = db::Dialect::sqlite().readDateTime(value);
        return moment.isValid() ? format::DisplayFormat::displayText(QVariant(moment))
                                : QStyledItemDelegate::displayText(value, locale);
    }
};

// Helper for header and footer texts: always Arial and never bold, with the box given in the
// report's millimetres.
report::Label *addLabel(report::Band *band, const QString &name, const QString &text,
                        const QRectF &box, double pointSize, bool italic = false)
{
    auto *label = band->add<report::Label>(name);
    label->setGeometry(box.left(), box.top(), box.width(), box.height());
    label->setFont(QStringLiteral("Arial"), pointSize, false, italic);
    label->setText(text);
    return label;
}

// A rule of zero height at `top`, running across the whole fullWidth.
void addRule(report::Band *band, const QString &name, double top, double penWidth = 0.75)
{
    auto *line = band->add<report::Line>(name);
    line->setGeometry(0, top, fullWidth, 0);
    line->setPenWidth(penWidth);
}

// Keeps only the date part. The format is read from the module's format settings at each call.
QString shortDate(const QDateTime &moment)
{
    return moment.date().toString(format::FormatSettings::instance().shortDateFormat());
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);

    ToolButton1 = Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    B_Imprime = Panel_ToolBar->addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                         QStringLiteral("Imprimir o relatório"),
                                         QStringLiteral("document-print"),
                                         QStyle::SP_FileDialogDetailedView);
    connect(B_Imprime, &QToolButton::clicked, this,
            ui::guarded(this, [this] { B_ImprimeClick(B_Imprime); }));

    // Parented to the form, so it is deleted with it. Both the table model and the report pipeline
    // read this one query.
    Q_Inconsistencia = new db::Query(db::DataBaseAlias, this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->loadSql(QStringLiteral(":/sql/forms/Q_Inconsistencia.sql"));
    DS_Inconsistencia = new db::QueryTableModel(Q_Inconsistencia, this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    // Owned by the unique_ptr member, not by Qt's parent tree.
    Q_Relatorio = std::make_unique<InconsistenciaPipeline>(Q_Inconsistencia);

    // buildGrid needs DS_Inconsistencia and buildRelatorio needs Q_Relatorio, so both calls come
    // after those are made.
    buildGrid();
    buildRelatorio();
    // Connected before the open below, so the very first open already sets the footer and the
    // columns.
    connect(Q_Inconsistencia, &db::Query::afterOpen, this, [this] { updateFooter(); });
    connect(Q_Inconsistencia, &db::Query::afterClose, this, [this] { updateFooter(); });

    // This class's own FormCreate. The base class's private one already ran in the base
    // constructor.
    FormCreate(this);
    // The listing loads as soon as the form is made. afterOpen then runs updateFooter, which lays
    // out the columns.
    Q_Inconsistencia->open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // Clears the module-wide pointer only when it still names this form, so a newer instance
    // stored there is kept.
    if (F_ProcessarContabilizacaoInconsistencia == this)
        F_ProcessarContabilizacaoInconsistencia = nullptr;
}

void TF_ProcessarContabilizacaoInconsistencia::buildGrid()
{
    // A vertical layout on the client area. The grid takes all the spare height (stretch 1), and
    // the footer label sits below it at its natural height.
    auto *column = new QVBoxLayout(clientArea());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The pack's grid: Enter leaves it for the next field, like any field but a plain grid.
    cxGrid1 = new QTableView(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DS_Inconsistencia);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->verticalHeader()->setVisible(false);
    // One delegate, owned by the grid, reused for whichever column holds DATA after each open.
    m_dateDelegate = new DateColumnDelegate(cxGrid1);
    column->addWidget(cxGrid1, 1);

    cxGrid1Footer = new QLabel(clientArea());
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    cxGrid1Footer->setMargin(2);
    column->addWidget(cxGrid1Footer);
}

void TF_ProcessarContabilizacaoInconsistencia::updateFooter()
{
    // The footer is also set when the query closes, and then shows a zero count.
    cxGrid1Footer->setText(footerText());
    // On a close, only the footer is updated.
    if (!Q_Inconsistencia->isOpen())
        return;
    // The query's own field list: every column of the table, then DESCRICAO. Only the six
    // columns of the listing show, in the listing's order.
    for (const QString &name : Q_Inconsistencia->fieldNames())
        Q_Inconsistencia->fieldByName(name).setVisible(false);
    // Every field is hidden first and then these six are shown, so any further column the SQL
    // returns stays out of the grid.
    for (const GridColumn &gridColumn : gridColumns) {
        const db::Field field = Q_Inconsistencia->fieldByName(QLatin1StringView(gridColumn.field));
        field.setVisible(true);
        field.setDisplayLabel(QString::fromUtf16(gridColumn.caption));
    }
    // Lets the model take up the new visibility and labels before the loop below reads its
    // columns.
    DS_Inconsistencia->refresh();
    // Names are matched for each model column rather than by position in gridColumns, because the
    // model's order decides where each field lands.
    for (int i = 0; i < DS_Inconsistencia->columnCount(); ++i) {
        const QString name = Q_Inconsistencia->field(DS_Inconsistencia->fieldIndex(i)).fieldName();
        for (const GridColumn &gridColumn : gridColumns) {
            if (gridColumn.width > 0
                && name.compare(QLatin1StringView(gridColumn.field), Qt::CaseInsensitive) == 0) {
                cxGrid1->setColumnWidth(i, gridColumn.width);
            }
        }
        // The delegate is set or cleared on every column, so after a reopen it never stays on a
        // column that no longer holds DATA.
        if (name.compare(QLatin1StringView("DATA"), Qt::CaseInsensitive) == 0)
            cxGrid1->setItemDelegateForColumn(i, m_dateDelegate);
        else
            cxGrid1->setItemDelegateForColumn(i, nullptr);
    }
}

// Walks every row up to recordCount and counts the non-null company values. A closed query gives
// 0.
QString TF_ProcessarContabilizacaoInconsistencia::footerText() const
{
    // The count of CODIGO_EMPRESA: the rows with a company.
    qint64 count = 0;
    if (Q_Inconsistencia->isOpen()) {
        const int company = Q_Inconsistencia->fieldByName(QStringLiteral("CODIGO_EMPRESA")).index();
        for (int row = 0; row < Q_Inconsistencia->recordCount(); ++row) {
            if (!Q_Inconsistencia->fieldAt(row, company).isNull())
                ++count;
        }
    }
    return format::DisplayFormat(QStringLiteral("Total:,0")).format(double(count));
}

void TF_ProcessarContabilizacaoInconsistencia::buildRelatorio()
{
    // Owned by the form through Qt's parent.
    Relatorio = new report::Report(this);
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    report::PageSetup setup;
    setup.paper = QPageSize::A4;
    setup.orientation = QPageLayout::Portrait;
    // Margins are in millimetres, like all of the report's geometry. The bottom margin, 19.05, is
    // three times the others (6.35).
    setup.margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
    setup.documentName = QStringLiteral("Relação Inconsistências Contabilização");
    Relatorio->setPageSetup(setup);
    // The report reads its rows through InconsistenciaPipeline, so DATA arrives there as a
    // date-time.
    Relatorio->setPipeline(Q_Relatorio.get());

    report::Band *header = Relatorio->header();
    header->setHeight(38.1);
    // Right-aligned in its box, which ends at 99.7 + 97.1 = 196.8 mm.
    auto *title = header->add<report::Label>(QStringLiteral("ppLabelTitulo"));
    title->setGeometry(99.7, 11.4, 97.1, 5.8);
    title->setFont(QStringLiteral("Arial"), 14, true);
    title->setAlignment(Qt::AlignRight);
    title->setText(QStringLiteral("Relação Inconsistências Contabilização"));
    addRule(header, QStringLiteral("ppLineTitulo"), 18.3);
    addLabel(header, QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"),
             QRectF(0.8, 20.6, 14.5, 3.9), 9, true);
    // pplbEmpresa and pplbPeriodo start empty. RelatorioBeforePrint fills them in, by these names,
    // on each print.
    addLabel(header, QStringLiteral("pplbEmpresa"), QString(), QRectF(15.6, 20.6, 113.2, 3.9), 9,
             true);
    addLabel(header, QStringLiteral("ppLabelPeriodo"), QStringLiteral("Período:"),
             QRectF(2.1, 25.4, 13.2, 3.9), 9, true);
    addLabel(header, QStringLiteral("pplbPeriodo"), QString(), QRectF(15.6, 25.4, 67.7, 3.9), 9,
             true);
    addRule(header, QStringLiteral("ppLineColunasTopo"), 32.8);
    addRule(header, QStringLiteral("ppLineColunasBase"), 37.3);

    report::Band *detail = Relatorio->detail();
    detail->setHeight(3.7);
    // n numbers the header titles and detail texts from 1 in printColumns order, so the
    // description is ppDBText6, as looked up below.
    int n = 0;
    for (const PrintColumn &printColumn : printColumns) {
        ++n;
        // Every title gets a fixed 20 mm box at 33.3 mm, between the rules at 32.8 and 37.3 mm.
        addLabel(header, QStringLiteral("ppLabelColuna%1").arg(n),
                 QString::fromUtf16(printColumn.title),
                 QRectF(printColumn.titleLeft, 33.3, 20, 3.4), 8);
        // Each value sits 0.2 mm into the 3.7 mm detail band, with a height of 3.4 mm.
        auto *text = detail->add<report::DataText>(QStringLiteral("ppDBText%1").arg(n));
        text->setGeometry(printColumn.left, 0.2, printColumn.width, 3.4);
        text->setField(QLatin1StringView(printColumn.field));
        if (printColumn.alignedRight)
            text->setAlignment(Qt::AlignRight);
    }
    // The description prints whole, however long: the line grows with it.
    Relatorio->find<report::DataText>(QStringLiteral("ppDBText6"))->setMultiLine(true);

    report::Band *footer = Relatorio->footer();
    footer->setHeight(5.0);
    // A rule along the very top of the footer band.
    addRule(footer, QStringLiteral("ppLineRodape"), 0);
    addLabel(footer, QStringLiteral("ppLabelProduto"),
             QStringLiteral("Velto ERP - Inconsistências Contábeis"), QRectF(0, 1.0, 120, 3.9), 9);
    addLabel(footer, QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"),
             QRectF(138.4, 1.0, 15.0, 3.9), 9);
    auto *printDate = footer->add<report::SystemText>(QStringLiteral("ppSystemVariableData"),
                                                      report::SystemText::Variable::PrintDateTime);
    printDate->setGeometry(153.7, 1.0, 24.0, 3.9);
    printDate->setFont(QStringLiteral("Arial"), 9);
    // The print date uses the same short-date format as the period text.
    printDate->setDateTimeFormat(format::FormatSettings::instance().shortDateFormat());
    addLabel(footer, QStringLiteral("ppLabelPagina"), QStringLiteral("Pag.:"),
             QRectF(178.9, 1.0, 9.0, 3.9), 9);
    auto *pageNumber = footer->add<report::SystemText>(QStringLiteral("ppSystemVariablePagina"),
                                                       report::SystemText::Variable::PageNumber);
    pageNumber->setGeometry(188.0, 1.0, 7.0, 3.9);
    pageNumber->setFont(QStringLiteral("Arial"), 9);
    pageNumber->setAlignment(Qt::AlignRight);

    // This is what keeps the header labels current, copying in the texts that FormCreate read
    // once.
    connect(Relatorio, &report::Report::beforePrint, this, [this] { RelatorioBeforePrint(); });
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *)
{
    // Read once, when the form is made. A later change of company does not reach a printout from
    // this instance.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    // Two readings of the server's clock, as the period's two ends.
    const QString from = shortDate(DataServidor());
    const QString to = shortDate(DataServidor());
    // Both readings normally fall on the same day, so the period shows that date twice, joined by
    // " a ".
    sPeriodoContabil = from + QStringLiteral(" a ") + to;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject *sender)
{
    // Adds nothing to the base behaviour, which marks this form as the active one.
    TF_Single_Form5::FormShow(sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    // The device and print-to-file are set on every click, before report::print takes over.
    Relatorio->setDeviceType(report::printerDeviceName);
    Relatorio->setAllowPrintToFile(true);
    const report::PrintResult result = report::print(*Relatorio);
    // With no printer installed the pages went to the spool folder: say where.
    if (!result.message.isEmpty())
        ui::Dialogs::information(result.message);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    // find looks the labels up by the names buildRelatorio gave them, so the names here and there
    // must match.
    Relatorio->find<report::Label>(QStringLiteral("pplbEmpresa"))->setText(sEmpresaContabil);
    Relatorio->find<report::Label>(QStringLiteral("pplbPeriodo"))->setText(sPeriodoContabil);
}
