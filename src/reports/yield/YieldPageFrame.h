#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <span>

namespace report {
class Band;
class DataText;
class Group;
class Label;
class Report;
} // namespace report

namespace yield {
struct YieldReportHeader;
}

// The parts the two yield reports share: the page frame (paper, header frame, footer), the
// display formats, and the column tables from which their headings, detail lines and totals
// are drawn.
namespace yield::layout {

inline constexpr QLatin1StringView WeightFormat("#,0.000;-#,0.000");
inline constexpr QLatin1StringView PercentFormat("#,0.00;-#,0.00");
inline constexpr QColor HeadingGrey(229, 229, 229);

// A row of the header: a caption ending at 29.9 mm and its value label from 30.4 mm.
struct CaptionRow
{
    double top = 0;
    QString captionName;
    QString caption; // empty when it is set at print time
    QString valueName;
};

struct PageFrame
{
    QString logoName;
    QString titleName;
    QString userName;
    double headerHeight = 0;
    QList<CaptionRow> rows;
    double boxTop = 0; // the "PCP050" box
    double closingLineTop = 0;
};

// A4 landscape, 6.35 mm margins, the header frame and the footer band.
void buildPageFrame(report::Report &report, const PageFrame &frame);

// The logo once in the life of the report's window: only when the image is visible and not
// loaded before. A failing logo leaves the box empty.
void loadLogoOnce(report::Report &report, const QString &imageName, bool &loaded);
// The print-time text of the label `name`; nothing when the layout has no such label.
void setLabelText(report::Report &report, const QString &name, const QString &text);

// One column of a report table: its heading, detail field, and what its totals print.
struct Column
{
    enum class Total { None, Sum, Field };

    QString heading;
    QString headingName; // empty: named after the field
    QString field;       // empty: nothing on detail lines
    QString fieldName;   // empty: named after the field
    QString format;
    Qt::Alignment alignment = Qt::AlignRight;
    double left = 0;
    double width = 0;
    Total total = Total::None;
    QString totalField; // Total::Field: the field printed under the column in totals
    bool suppressRepeated = false;
};

// The full width of the printable area.
double printableWidth();

report::Label *addLabel(report::Band *band, const QString &name, const QString &text, double left,
                        double top, double width, Qt::Alignment alignment = Qt::AlignLeft,
                        bool bold = false);
report::DataText *addField(report::Band *band, const QString &name, const QString &field,
                           double left, double top, double width,
                           Qt::Alignment alignment = Qt::AlignLeft, bool bold = false);
void addHorizontalLine(report::Band *band, const QString &name, double left, double top,
                       double width);
// Vertical lines at `lefts` from `top` to the bottom of the band.
void addVerticalLines(report::Band *band, const QString &prefix, std::span<const double> lefts,
                      double top);
void addHeadingBox(report::Band *band, const QString &name, double left, double top, double width,
                   double height);

void addHeadings(report::Band *band, const QList<Column> &columns, double top);
void addDetailFields(report::Band *band, const QList<Column> &columns, double top);
// The totals of a group footer or the summary, bold, names prefixed by `prefix`.
void addTotals(report::Band *band, const QString &prefix, const QList<Column> &columns, double top);

// The OP column and the two columns that move left when it is hidden.
struct OrderColumns
{
    QLatin1StringView opHeading, opField, itemHeading, itemField, descriptionHeading,
        descriptionField;
};

// Per production order the OP column shows and the product code and description stand after
// it; accumulated, the OP column hides and they move to the left edge.
void placeOrderColumns(report::Report &report, const OrderColumns &names, bool perOrder);

// The OP, product code and description columns that open both layouts' lines, named after
// `names`, showing `codeField` and `descriptionField`.
QList<Column> leadingColumns(const OrderColumns &names, const QString &codeField,
                             const QString &descriptionField, double descriptionWidth);

// The names of the parts both layouts have: the same words in both, followed by the layout's
// suffix. Only the period's caption is named apart.
struct LayoutNames
{
    QLatin1StringView suffix;
    QLatin1StringView periodCaption;

    QString operator()(const QString &word) const { return word + suffix; }
};

// The page frame both layouts start from: the logo, title and user named after `names`, and
// the company, line, shift and period rows at `rowTops`. The layout adds its own heights and
// rows.
PageFrame sharedPageFrame(const LayoutNames &names, QLatin1StringView logoName,
                          const std::array<double, 4> &rowTops);

// A break's heading: the break's caption and value in bold on top (named ppLblTxt<key> and
// ppTxt<key> with the suffix), under them the grey box behind the column headings between two
// rules the page wide, and the column dividers down from the upper rule. The layout adds its
// block titles and the headings.
struct BreakHeading
{
    QLatin1StringView key;
    QString caption;
    double captionLeft = 0;
    double captionWidth = 0;
    QString field;
    double fieldLeft = 0;
    double boxLeft = 0;
    double boxWidth = 0;
    double boxHeight = 0;
};
report::Band *addBreakHeading(report::Group *group, const LayoutNames &names,
                              const BreakHeading &heading, std::span<const double> dividers);

// The detail band: a line of fields between the column dividers.
void addDetailBand(report::Report &report, const LayoutNames &names, const QList<Column> &columns,
                   std::span<const double> dividers);

// A group footer with the group's totals (ppDBCalc<key>) between the column dividers
// (ppLine<key>Coluna). The layout adds its rules.
void addTotalsBand(report::Band *band, QLatin1StringView key, const QList<Column> &columns,
                   std::span<const double> dividers);

// Where the summary's parts stand: the rule above, the "TOTAL" label and the grand totals on
// one row, and the rule below.
struct SummaryPlaces
{
    double height = 0;
    double upperRule = 0;
    double labelLeft = 0;
    double row = 0;
    double lowerRule = 0;
};
void addSummary(report::Report &report, const LayoutNames &names, const QList<Column> &columns,
                const SummaryPlaces &places);

// The print-time texts both layouts show: the logo once in the life of the window, company,
// line, shift, period, title and user.
void applySharedHeader(report::Report &report, const LayoutNames &names, QLatin1StringView logoName,
                       const YieldReportHeader &header, bool &logoLoaded);

} // namespace yield::layout
