#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <span>

namespace report {
class Band;
class DataText;
class Label;
class Report;
} // namespace report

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
    QString caption;        // empty when it is set at print time
    QString valueName;
};

struct PageFrame
{
    QString logoName;
    QString titleName;
    QString userName;
    double headerHeight = 0;
    QList<CaptionRow> rows;
    double boxTop = 0;          // the "PCP050" box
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
    QString headingName;    // empty: named after the field
    QString field;          // empty: nothing on detail lines
    QString fieldName;      // empty: named after the field
    QString format;
    Qt::Alignment alignment = Qt::AlignRight;
    double left = 0;
    double width = 0;
    Total total = Total::None;
    QString totalField;     // Total::Field: the field printed under the column in totals
    bool suppressRepeated = false;
};

// The full width of the printable area.
double printableWidth();

report::Label *addLabel(report::Band *band, const QString &name, const QString &text,
                        double left, double top, double width,
                        Qt::Alignment alignment = Qt::AlignLeft, bool bold = false);
report::DataText *addField(report::Band *band, const QString &name, const QString &field,
                           double left, double top, double width,
                           Qt::Alignment alignment = Qt::AlignLeft, bool bold = false);
void addHorizontalLine(report::Band *band, const QString &name, double left, double top,
                       double width);
// Vertical lines at `lefts` from `top` to the bottom of the band.
void addVerticalLines(report::Band *band, const QString &prefix, std::span<const double> lefts,
                      double top);
void addHeadingBox(report::Band *band, const QString &name, double left, double top,
                   double width, double height);

void addHeadings(report::Band *band, const QList<Column> &columns, double top);
void addDetailFields(report::Band *band, const QList<Column> &columns, double top);
// The totals of a group footer or the summary, bold, names prefixed by `prefix`.
void addTotals(report::Band *band, const QString &prefix, const QList<Column> &columns,
               double top);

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

} // namespace yield::layout
