/*
 * Builds the page frame and column table that both yield layouts share on a report model, then
 * fills its print-time texts. A layout gets its element names from a LayoutNames (each word plus
 * the layout's suffix) and sets its own heights and rows on the PageFrame from sharedPageFrame
 * before buildPageFrame draws it. Headings, detail fields and totals are drawn from one list of
 * Column entries, so a column keeps the same left and width in every band. At print time
 * applySharedHeader and placeOrderColumns find elements again by name, so the names used to build
 * and to fill must match, or the lookups silently do nothing.
 */
#include "reports/yield/YieldPageFrame.h"

#include "platform/report/model/Band.h"
#include "platform/report/model/DataText.h"
#include "platform/report/model/Group.h"
#include "platform/report/model/Image.h"
#include "platform/report/model/Label.h"
#include "platform/report/model/Line.h"
#include "platform/report/model/Rectangle.h"
#include "platform/report/model/Report.h"
#include "platform/report/model/SumText.h"
#include "platform/report/model/SystemText.h"
#include "reports/yield/YieldReportHeader.h"
#include "session/U_VELTO.h"

namespace yield::layout {
namespace {

constexpr QLatin1StringView Arial("Arial");
// Header captions are right-aligned to end here, and their values start half a millimetre to the
// right at ValueLeft.
constexpr double CaptionEnd = 29.9;
constexpr double ValueLeft = 30.4;

// A one-line text element in the layouts' type: Arial 8, regular or bold.
template<typename Text>
Text *addText(report::Band *band, const QString &name, double left, double top, double width,
              Qt::Alignment alignment, bool bold)
{
    auto *text = band->add<Text>(name);
    // A height of 0 is passed for every one-line text; only left, top and width place it.
    text->setGeometry(left, top, width, 0);
    text->setFont(Arial, 8, bold);
    text->setAlignment(alignment);
    return text;
}

QString elementName(const QString &given, const QString &prefix, const QString &field)
{
    // An empty given name falls back to prefix plus field, so a heading "ppLblTitulo" with field
    // "X" becomes "ppLblTituloX"; a non-empty name is used as it stands.
    return given.isEmpty() ? prefix + field : given;
}

} // namespace

double printableWidth()
{
    // A4 landscape is 297 mm wide, and the 6.35 mm margins set in buildPageFrame come off both
    // sides: 297 - 12.7 = 284.3 mm.
    return 297.0 - 2 * 6.35;
}

void setLabelText(report::Report &report, const QString &name, const QString &text)
{
    // A missing label is skipped without error, so one call serves layouts that lack some of the
    // labels.
    if (auto *label = report.find<report::Label>(name))
        label->setText(text);
}

report::Label *addLabel(report::Band *band, const QString &name, const QString &text, double left,
                        double top, double width, Qt::Alignment alignment, bool bold)
{
    auto *label = addText<report::Label>(band, name, left, top, width, alignment, bold);
    label->setText(text);
    return label;
}

report::DataText *addField(report::Band *band, const QString &name, const QString &field,
                           double left, double top, double width, Qt::Alignment alignment,
                           bool bold)
{
    auto *text = addText<report::DataText>(band, name, left, top, width, alignment, bold);
    text->setField(field);
    return text;
}

void addHorizontalLine(report::Band *band, const QString &name, double left, double top,
                       double width)
{
    band->add<report::Line>(name)->setGeometry(left, top, width, 0);
}

void addVerticalLines(report::Band *band, const QString &prefix, std::span<const double> lefts,
                      double top)
{
    for (size_t i = 0; i < lefts.size(); ++i) {
        // Lines are named prefix1, prefix2, … in the order of `lefts`, and each runs down to the
        // band's current height, so the band's height must be set before this call.
        band->add<report::Line>(prefix + QString::number(i + 1))
            ->setGeometry(lefts[i], top, 0, band->height() - top);
    }
}

void addHeadingBox(report::Band *band, const QString &name, double left, double top, double width,
                   double height)
{
    auto *box = band->add<report::Rectangle>(name);
    box->setGeometry(left, top, width, height);
    box->setFillColour(HeadingGrey);
}

void buildPageFrame(report::Report &report, const PageFrame &frame)
{
    report::PageSetup setup;
    setup.paper = QPageSize::A4;
    setup.orientation = QPageLayout::Landscape;
    setup.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    setup.documentName = QStringLiteral("Report");
    report.setPageSetup(setup);
    const double width = printableWidth();

    report::Band *header = report.header();
    header->setHeight(frame.headerHeight);
    // The image gets only a name and a place here; loadLogoOnce gives it its picture at print
    // time.
    header->add<report::Image>(frame.logoName)->setGeometry(1.6, 1.3, 41.0, 16.1);
    // The title spans from 60 mm to the right edge (284.3 - 60 = 224.3 mm wide) and is
    // right-aligned; its text is replaced at print time by applySharedHeader.
    auto *title = addLabel(header, frame.titleName, QStringLiteral("Rendimento"), 60.0, 11.4,
                           width - 60.0, Qt::AlignRight, true);
    // Replaces the Arial 8 bold that addLabel set.
    title->setFont(Arial, 14, true);
    addHorizontalLine(header, QStringLiteral("ppLineTopo"), 0, 18.3, width);
    for (const CaptionRow &row : frame.rows) {
        auto *caption = addLabel(header, row.captionName, row.caption, 0, row.top, CaptionEnd,
                                 Qt::AlignRight);
        caption->setFont(Arial, 8, false, true);
        // The value label starts empty and is 200 mm wide (30.4 to 230.4 mm); applySharedHeader
        // writes its text by valueName.
        auto *value = addLabel(header, row.valueName, QString(), ValueLeft, row.top, 200.0);
        value->setFont(Arial, 8, false, true);
    }
    auto *box = header->add<report::Rectangle>(QStringLiteral("ppShapeCodigo"));
    // The box's right side meets the printable edge: 284.3 - 20 = 264.3 mm.
    box->setGeometry(width - 20.0, frame.boxTop, 20.0, 5.0);
    box->setFillColour(QColor(215, 215, 215));
    auto *code = addLabel(header, QStringLiteral("ppLblCodigo"), QStringLiteral("PCP050"),
                          width - 20.0, frame.boxTop + 0.6, 20.0, Qt::AlignHCenter, true);
    code->setFont(Arial, 10, true);
    addHorizontalLine(header, QStringLiteral("ppLineFecho"), 0, frame.closingLineTop, width);

    report::Band *footer = report.footer();
    footer->setHeight(5.3);
    addHorizontalLine(footer, QStringLiteral("ppLineRodape"), 0, 0, width);
    constexpr double TextTop = 1.0;
    addLabel(footer, QStringLiteral("ppLblSistema"), QStringLiteral("KORVANTE Software"), 1.3,
             TextTop, 60.0);
    addLabel(footer, QStringLiteral("ppLblTxtUsuario"), QStringLiteral("Usuário:"), 127.3, TextTop,
             11.0);
    // The placeholder text shows only until applySharedHeader writes the user under the same name.
    addLabel(footer, frame.userName, QStringLiteral("NomeUsuario"), 138.9, TextTop, 80.0);
    addLabel(footer, QStringLiteral("ppLblTxtEmissao"), QStringLiteral("Emissão:"), 224.6, TextTop,
             12.0);
    auto *moment = footer->add<report::SystemText>(QStringLiteral("ppSysEmissao"),
                                                   report::SystemText::Variable::PrintDateTime);
    // Ends at 267.3 mm, just before the page caption at 268.3 mm.
    moment->setGeometry(237.3, TextTop, 30.0, 0);
    moment->setDateTimeFormat(QStringLiteral("dd/MM/yyyy hh:mm"));
    addLabel(footer, QStringLiteral("ppLblTxtPagina"), QStringLiteral("Página:"), 268.3, TextTop,
             10.0);
    auto *page = footer->add<report::SystemText>(QStringLiteral("ppSysPagina"),
                                                 report::SystemText::Variable::PageNumber);
    // The page number fills what is left up to the edge (284.3 - 276 = 8.3 mm) and is
    // right-aligned so that it ends on the margin.
    page->setGeometry(276.0, TextTop, width - 276.0, 0);
    page->setAlignment(Qt::AlignRight);
}

void loadLogoOnce(report::Report &report, const QString &imageName, bool &loaded)
{
    auto *image = report.find<report::Image>(imageName);
    // The flag is set only once an image that exists and is visible gets its picture, so a hidden
    // logo does not use up the single load.
    if (!image || !image->isVisible() || loaded)
        return;
    // The flag is set before the picture is loaded, so a logo that fails to load is not tried
    // again.
    loaded = true;
    // LogotipoEmpresa swallows its own failures: no logo rather than no report.
    image->setPicture(LogotipoEmpresa());
}

void addHeadings(report::Band *band, const QList<Column> &columns, double top)
{
    for (const Column &column : columns) {
        // A column without a field is named after its heading text, so such a heading's text must
        // work as part of an element name.
        addLabel(band,
                 elementName(column.headingName, QStringLiteral("ppLblTitulo"),
                             column.field.isEmpty() ? column.heading : column.field),
                 column.heading, column.left, top, column.width, column.alignment);
    }
}

void addDetailFields(report::Band *band, const QList<Column> &columns, double top)
{
    for (const Column &column : columns) {
        // Columns with no field get a heading but no detail text.
        if (column.field.isEmpty())
            continue;
        auto *text = addField(band,
                              elementName(column.fieldName, QStringLiteral("ppDBText"),
                                          column.field),
                              column.field, column.left, top, column.width, column.alignment);
        text->setDisplayFormat(column.format);
        // Takes effect only where the column asks for it; leadingColumns sets it for the OP
        // column, so an order's number prints once for its lines.
        text->setSuppressRepeatedValues(column.suppressRepeated);
    }
}

void addTotals(report::Band *band, const QString &prefix, const QList<Column> &columns, double top)
{
    for (const Column &column : columns) {
        report::TextElement *text = nullptr;
        // A Sum total is named after the column's field and a Field total after totalField;
        // columns with Total::None add nothing.
        if (column.total == Column::Total::Sum) {
            auto *sum = band->add<report::SumText>(prefix + column.field);
            sum->setField(column.field);
            sum->setDisplayFormat(column.format);
            text = sum;
        } else if (column.total == Column::Total::Field) {
            auto *value = band->add<report::DataText>(prefix + column.totalField);
            value->setField(column.totalField);
            value->setDisplayFormat(column.format);
            text = value;
        } else {
            continue;
        }
        // Every total is bold in Arial 8, whatever the detail field's style.
        text->setFont(Arial, 8, true);
        text->setAlignment(column.alignment);
        text->setGeometry(column.left, top, column.width, 0);
    }
}

void placeOrderColumns(report::Report &report, const OrderColumns &names, bool perOrder)
{
    // An element missing from the layout is skipped, as in setLabelText.
    const auto move = [&report](const QString &name, double left) {
        if (report::Element *element = report.findElement(name))
            element->setLeft(left);
    };
    // The heading and the field are shown or hidden together.
    for (const QLatin1StringView name : {names.opHeading, names.opField}) {
        if (report::Element *element = report.findElement(name))
            element->setVisible(perOrder);
    }
    // The positions are the designer's inches: 0.5208 and 1.0937, or 0.0104 and 0.625.
    const double item = perOrder ? 13.23 : 0.26;
    // The per-order positions match the lefts that leadingColumns gives the code (13.2) and
    // description (27.8) columns, so perOrder true puts them back where they were built.
    const double description = perOrder ? 27.78 : 15.875;
    move(names.itemHeading, item);
    move(names.itemField, item);
    move(names.descriptionHeading, description);
    move(names.descriptionField, description);
}

// Column lefts and widths are fixed here; only the description's width differs by layout.
QList<Column> leadingColumns(const OrderColumns &names, const QString &codeField,
                             const QString &descriptionField, double descriptionWidth)
{
    Column op;
    op.heading = QStringLiteral("OP");
    op.headingName = names.opHeading;
    op.field = QStringLiteral("ID_TABELA_PCP");
    op.fieldName = names.opField;
    // The OP column spans 0.3 to 12.5 mm, before the code column's 13.2.
    op.left = 0.3;
    op.width = 12.2;
    op.suppressRepeated = true;
    Column code;
    code.heading = QStringLiteral("Produto");
    code.headingName = names.itemHeading;
    code.field = codeField;
    code.fieldName = names.itemField;
    code.left = 13.2;
    code.width = 12.2;
    Column description;
    description.heading = QStringLiteral("Descrição");
    description.headingName = names.descriptionHeading;
    description.field = descriptionField;
    description.fieldName = names.descriptionField;
    // Only the description is left-aligned; the other two keep Column's right alignment.
    description.alignment = Qt::AlignLeft;
    description.left = 27.8;
    description.width = descriptionWidth;
    return {op, code, description};
}

PageFrame sharedPageFrame(const LayoutNames &names, QLatin1StringView logoName,
                          const std::array<double, 4> &rowTops)
{
    // headerHeight, boxTop and closingLineTop stay 0 here; the layout sets them before
    // buildPageFrame.
    PageFrame frame;
    frame.logoName = logoName;
    // The title and user get the same names that applySharedHeader looks up, which keeps the two
    // in step.
    frame.titleName = names(QStringLiteral("ppLblTitulo"));
    frame.userName = names(QStringLiteral("ppLblUsuario"));
    // The rows go in the order company, line, shift, period, each at the matching entry of
    // rowTops.
    frame.rows = {
        {rowTops[0], names(QStringLiteral("ppLblTxtEmpresa")), QStringLiteral("Empresa:"),
         names(QStringLiteral("ppLblEmpresa"))},
        {rowTops[1], names(QStringLiteral("ppLblTxtLinhaProducao")),
         QStringLiteral("Linha de Produção:"), names(QStringLiteral("ppLblLinhaProducao"))},
        {rowTops[2], names(QStringLiteral("ppLblTxtTurnoProducao")),
         QStringLiteral("Turno Produção:"), names(QStringLiteral("ppLblTurnoProducao"))},
        {rowTops[3], names.periodCaption, QString(), names(QStringLiteral("ppLblPeriodo"))},
    };
    return frame;
}

report::Band *addBreakHeading(report::Group *group, const LayoutNames &names,
                              const BreakHeading &heading, std::span<const double> dividers)
{
    const double width = printableWidth();
    report::Band *band = group->header();
    // 16.1 mm is also where the base rule is drawn, so the box and dividers end on the band's
    // bottom edge.
    band->setHeight(16.1);
    addLabel(band, names(QStringLiteral("ppLblTxt") + heading.key), heading.caption,
             heading.captionLeft, 1.6, heading.captionWidth, Qt::AlignRight, true);
    addField(band, names(QStringLiteral("ppTxt") + heading.key), heading.field, heading.fieldLeft,
             1.6, 87.0, Qt::AlignLeft, true);
    addHeadingBox(band, names(QStringLiteral("ppShapeTitulos")), heading.boxLeft, 6.4,
                  heading.boxWidth, heading.boxHeight);
    addHorizontalLine(band, names(QStringLiteral("ppLineGrupoTopo")), 0, 6.1, width);
    addHorizontalLine(band, names(QStringLiteral("ppLineGrupoBase")), 0, 16.1, width);
    // The dividers run from the upper rule at 6.1 mm to the band's bottom, 10 mm down.
    addVerticalLines(band, names(QStringLiteral("ppLineGrupoColuna")), dividers, 6.1);
    return band;
}

void addDetailBand(report::Report &report, const LayoutNames &names, const QList<Column> &columns,
                   std::span<const double> dividers)
{
    report::Band *detail = report.detail();
    // The height is set before the dividers so that they span the full 4 mm line.
    detail->setHeight(4.0);
    addDetailFields(detail, columns, 0.3);
    addVerticalLines(detail, names(QStringLiteral("ppLineDetalheColuna")), dividers, 0);
}

void addTotalsBand(report::Band *band, QLatin1StringView key, const QList<Column> &columns,
                   std::span<const double> dividers)
{
    band->setHeight(4.8);
    // Totals sit 0.6 mm down in the 4.8 mm band, and the dividers run its whole height.
    addTotals(band, QStringLiteral("ppDBCalc") + key, columns, 0.6);
    addVerticalLines(band, QStringLiteral("ppLine") + key + QStringLiteral("Coluna"), dividers, 0);
}

void addSummary(report::Report &report, const LayoutNames &names, const QList<Column> &columns,
                const SummaryPlaces &places)
{
    const double width = printableWidth();
    report::Band *summary = report.summary();
    summary->setHeight(places.height);
    addHorizontalLine(summary, names(QStringLiteral("ppLineTotalTopo")), 0, places.upperRule,
                      width);
    addLabel(summary, names(QStringLiteral("ppLblTotal")), QStringLiteral("TOTAL"),
             places.labelLeft, places.row, 20.0, Qt::AlignLeft, true);
    // The grand totals share the row with the "TOTAL" label and take the prefix ppDBCalcGeral, not
    // the suffix from names.
    addTotals(summary, QStringLiteral("ppDBCalcGeral"), columns, places.row);
    addHorizontalLine(summary, names(QStringLiteral("ppLineTotalBase")), 0, places.lowerRule,
                      width);
}

void applySharedHeader(report::Report &report, const LayoutNames &names, QLatin1StringView logoName,
                       const YieldReportHeader &header, bool &logoLoaded)
{
    // The logo is loaded first; only the first visible load counts, across calls that share
    // `logoLoaded`.
    loadLogoOnce(report, logoName, logoLoaded);
    setLabelText(report, names(QStringLiteral("ppLblEmpresa")), header.company);
    setLabelText(report, names(QStringLiteral("ppLblLinhaProducao")), header.line);
    setLabelText(report, names(QStringLiteral("ppLblTurnoProducao")), header.shift);
    // The period's caption comes from the header, so the caption row left empty in sharedPageFrame
    // gets its text here.
    setLabelText(report, names.periodCaption, periodCaption(header));
    setLabelText(report, names(QStringLiteral("ppLblPeriodo")), periodText(header));
    setLabelText(report, names(QStringLiteral("ppLblTitulo")), titleText(header));
    setLabelText(report, names(QStringLiteral("ppLblUsuario")), header.user);
}

} // namespace yield::layout
