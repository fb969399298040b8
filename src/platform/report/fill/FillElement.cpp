/*
 * Turns design elements into fill-side objects that add items to the page being filled.
 * FillContext holds what they share: the data pipeline, the document's image list, the text
 * fitter, the current page and the per-field running sums. FillElement::make resolves each element
 * once, working out field indexes, text styles, images and any fixed text, which it fits ahead of
 * time. FillBand gathers the results for one band and keeps its multi-line texts apart, so the
 * band's height can grow row by row. At fill time the filler passes a band's top to FillBand::fill
 * or fillFixedPart, and each element appends its items to context.page().
 */
#include "platform/report/fill/FillElement_p.h"

#include "platform/format/DisplayFormat.h"
#include "platform/report/fill/LineBreak_p.h"
#include "platform/report/model/Band.h"
#include "platform/report/model/DataPipeline.h"
#include "platform/report/model/DataText.h"
#include "platform/report/model/Image.h"
#include "platform/report/model/Label.h"
#include "platform/report/model/Line.h"
#include "platform/report/model/Rectangle.h"
#include "platform/report/model/ReportError.h"
#include "platform/report/model/SumText.h"
#include "platform/report/model/SystemText.h"
#include "platform/report/pages/Document.h"

#include <QCoreApplication>

#include <cmath>

namespace report {

// Each add works out the low-order bits that rounding drops when sum and value are added, and
// keeps them in compensation. Example: with sum 1e16, adding 1 twice leaves sum at 1e16 but
// compensation at 2, so value() gives 1e16 + 2, where plain adding would stay at 1e16.
void CompensatedSum::add(double value)
{
    const double total = sum + value;
    // The operand with the larger magnitude is the base, so the subtraction gets back exactly the
    // part of the smaller one that was lost.
    if (std::fabs(sum) >= std::fabs(value))
        compensation += (sum - total) + value;
    else
        compensation += (value - total) + sum;
    sum = total;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Invalid and null variants count as one kind of null. A null matches only another null or
    // invalid variant, and never a real value.
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull;
    return a == b;
}

// ---------------------------------------------------------------------------------------------
// FillContext

FillContext::FillContext(const DataPipeline &pipeline, Document &document, double leftMargin,
                         const QDateTime &printMoment)
    : m_pipeline(pipeline)
    , m_document(document)
    , m_fitter(document.styles)
    , m_rowCount(pipeline.rowCount())
    , m_leftMargin(leftMargin)
    , m_printMoment(printMoment)
{}

QVariant FillContext::value(int row, int field) const
{
    // A plain forwarder: row and field are pipeline indexes, and nothing checks their range here.
    return m_pipeline.value(row, field);
}

int FillContext::fieldIndex(const QString &field) const
{
    const int index = m_pipeline.fieldIndex(field);
    if (index < 0) {
        // Fields are resolved while elements and groups are built, so an unknown field throws a
        // ReportError naming it before any row is laid out.
        throw ReportError(QCoreApplication::translate("report::Layout",
                                                      "O campo \"%1\" não existe nos dados do "
                                                      "relatório.")
                              .arg(field));
    }
    return index;
}

int FillContext::imageIndex(const QImage &image)
{
    // Images are told apart by QImage::cacheKey. The first time a key is seen, the image is
    // appended to document.images and its position is recorded; later requests get that same index
    // back.
    const auto it = m_imageByKey.constFind(image.cacheKey());
    if (it != m_imageByKey.constEnd())
        return it.value();
    m_document.images.append(image);
    const int index = int(m_document.images.size() - 1);
    m_imageByKey.insert(image.cacheKey(), index);
    return index;
}

int FillContext::sumSlot(int field)
{
    // A slot is the field's position in m_sumFields, and m_running grows alongside it so one index
    // serves both. A second sum of the same field shares the slot.
    const auto slot = std::find(m_sumFields.begin(), m_sumFields.end(), field);
    if (slot != m_sumFields.end())
        return int(slot - m_sumFields.begin());
    m_sumFields.push_back(field);
    m_running.emplace_back();
    return int(m_sumFields.size() - 1);
}

void FillContext::addToRunningSums(int row)
{
    for (size_t slot = 0; slot < m_sumFields.size(); ++slot) {
        const QVariant value = m_pipeline.value(row, m_sumFields[slot]);
        if (!value.isNull() && value.isValid())
            m_running[slot].add(value.toDouble());
    }
}

double FillContext::sumOver(int field, int start, int end) const
{
    CompensatedSum sum;
    // The range is half-open: start 2, end 5 sums rows 2, 3 and 4, and start == end gives 0.
    // Nothing is cached, so each call reads its rows again.
    for (int row = start; row < end; ++row) {
        const QVariant value = m_pipeline.value(row, field);
        if (!value.isNull() && value.isValid())
            sum.add(value.toDouble());
    }
    return sum.value();
}

// ---------------------------------------------------------------------------------------------
// The element kinds

namespace {

// Anything that prints one line of text: the text is fitted to the box at print time.
class FillText : public FillElement
{
protected:
    FillText(const QRectF &box, int style, quint8 alignment)
        : FillElement(box)
        , m_style(style)
        , m_alignment(alignment)
    {}

    // Fits on every call, for text known only once the row is read. An empty text adds no item.
    void addText(FillContext &context, double top, const QString &text) const
    {
        if (text.isEmpty())
            return;
        addFitted(context, top, text, context.fitter().fit(m_style, text, m_box.width()));
    }

    void addFitted(FillContext &context, double top, const QString &text,
                   const FittedText &fitted) const
    {
        if (text.isEmpty())
            return;
        // The item takes the fitted style index and drop, which can differ from m_style, and the
        // box is shifted down to the band's top.
        PageItem item;
        item.rect = m_box.translated(0, top);
        item.text = text;
        item.index = fitted.style;
        item.dropMm = fitted.dropMm;
        item.alignment = m_alignment;
        context.page().items.append(std::move(item));
    }

    const int m_style;
    const quint8 m_alignment;
};

// A text known before the first row is read (a label, the print moment): fitted once.
class FillFixedText final : public FillText
{
public:
    // The text never changes between rows, so it is fitted once here with the context's fitter.
    FillFixedText(const QRectF &box, int style, quint8 alignment, const QString &text,
                  FillContext &context)
        : FillText(box, style, alignment)
        , m_text(text)
        , m_fitted(context.fitter().fit(style, text, box.width()))
    {}

    void fill(FillContext &context, double top, const BandRows &) const override
    {
        addFitted(context, top, m_text, m_fitted);
    }

private:
    const QString m_text;
    const FittedText m_fitted;
};

class FillPageNumber final : public FillText
{
public:
    FillPageNumber(const QRectF &box, int style, quint8 alignment)
        : FillText(box, style, alignment)
    {}

    void fill(FillContext &context, double top, const BandRows &) const override
    {
        // Read at fill time, so each header or footer shows the number that startPage gave its
        // page.
        addText(context, top, QString::number(context.page().number));
    }
};

class FillDataText final : public FillText
{
public:
    FillDataText(const QRectF &box, int style, quint8 alignment, int field,
                 const QString &displayFormat, bool suppressRepeated, bool reprintOnNewPage)
        : FillText(box, style, alignment)
        , m_field(field)
        , m_displayFormat(displayFormat)
        , m_suppressRepeated(suppressRepeated)
        , m_reprintOnNewPage(reprintOnNewPage)
    {}

    void fill(FillContext &context, double top, const BandRows &rows) const override
    {
        // With no rows there is no row to read, so nothing is printed.
        if (context.rowCount() == 0)
            return;
        const QVariant value = context.value(rows.row, m_field);
        // A repeat is hidden only when it matches the previous row. Example: with values A, A, B,
        // row 1 prints nothing, unless reprintOnNewPage is set and row 1 is the first detail line
        // on a new page, in which case it prints A again. Row 0 always prints.
        if (m_suppressRepeated && rows.row > 0
            && !(m_reprintOnNewPage && context.firstDetailOnPage())
            && sameValue(value, context.value(rows.row - 1, m_field))) {
            return;
        }
        addText(context, top, m_displayFormat.format(value));
    }

private:
    const int m_field;
    const format::DisplayFormat m_displayFormat;
    // Only in a detail band: elsewhere the row above is not what the reader sees above.
    const bool m_suppressRepeated;
    const bool m_reprintOnNewPage;
};

// A sum over its band's scope: a group band's rows, or elsewhere the rows printed so far.
class FillSum final : public FillText
{
public:
    FillSum(const QRectF &box, int style, quint8 alignment, const QString &displayFormat, int field,
            int runningSlot)
        : FillText(box, style, alignment)
        , m_displayFormat(displayFormat)
        , m_field(field)
        , m_runningSlot(runningSlot)
    {}

    void fill(FillContext &context, double top, const BandRows &rows) const override
    {
        // A running slot gives the total of the rows added so far. Slot -1 sums the band's scope
        // from scopeStart up to scopeEnd, counted again on each fill.
        const double total = m_runningSlot >= 0
                                 ? context.runningSum(m_runningSlot)
                                 : context.sumOver(m_field, rows.scopeStart, rows.scopeEnd);
        // With no display format, the total uses DisplayFormat's default text for a number.
        addText(context, top,
                m_displayFormat.isEmpty() ? format::DisplayFormat::displayText(total)
                                          : m_displayFormat.format(total));
    }

private:
    const format::DisplayFormat m_displayFormat;
    const int m_field;
    const int m_runningSlot; // -1: the sum of the band's scope
};

class FillLine final : public FillElement
{
public:
    FillLine(const QRectF &box, const Line &line)
        : FillElement(box)
        , m_colour(line.colour().rgba())
        , m_penWidth(float(line.penWidth()))
    {}

    void fill(FillContext &context, double top, const BandRows &) const override
    {
        PageItem item;
        item.kind = PageItem::Kind::Line;
        item.rect = m_box.translated(0, top);
        item.colour = m_colour;
        item.penWidth = m_penWidth;
        context.page().items.append(std::move(item));
    }

private:
    const QRgb m_colour;
    const float m_penWidth;
};

class FillRectangle final : public FillElement
{
public:
    // An invalid fill colour is stored as QRgb 0, whose alpha is zero.
    FillRectangle(const QRectF &box, const Rectangle &rectangle)
        : FillElement(box)
        , m_fill(rectangle.fillColour().isValid() ? rectangle.fillColour().rgba() : 0)
        , m_pen(rectangle.penColour().rgba())
        , m_penWidth(float(rectangle.penWidth()))
    {}

    void fill(FillContext &context, double top, const BandRows &) const override
    {
        PageItem item;
        item.kind = PageItem::Kind::Rect;
        item.rect = m_box.translated(0, top);
        item.colour = m_fill;
        item.penColour = m_pen;
        item.penWidth = m_penWidth;
        context.page().items.append(std::move(item));
    }

private:
    const QRgb m_fill;
    const QRgb m_pen;
    const float m_penWidth;
};

class FillImage final : public FillElement
{
public:
    // m_image indexes document.images, as returned by FillContext::imageIndex.
    FillImage(const QRectF &box, int image)
        : FillElement(box)
        , m_image(image)
    {}

    void fill(FillContext &context, double top, const BandRows &) const override
    {
        PageItem item;
        item.kind = PageItem::Kind::Image;
        item.rect = m_box.translated(0, top);
        item.index = m_image;
        context.page().items.append(std::move(item));
    }

private:
    const int m_image;
};

std::unique_ptr<FillElement> makeText(const TextElement &text, QRectF box, const Band &band,
                                      FillContext &context)
{
    // Each distinct font and colour pair gets a style index from the fitter, and the alignment
    // keeps only its horizontal bits, so AlignRight | AlignVCenter becomes AlignRight.
    const int style = context.fitter().styleIndex(text.font(), text.colour());
    const auto alignment = quint8(text.alignment() & Qt::AlignHorizontal_Mask);
    // A box with no height, or a negative one, takes the style's line height.
    if (box.height() <= 0)
        box.setHeight(context.fitter().measure(style).lineHeightMm());
    switch (text.kind()) {
    case Element::Kind::Label: {
        const QString value = static_cast<const Label &>(text).text();
        // An empty label returns nullptr, so the band drops it.
        if (value.isEmpty())
            return nullptr;
        return std::make_unique<FillFixedText>(box, style, alignment, value, context);
    }
    case Element::Kind::DataText: {
        const auto &data = static_cast<const DataText &>(text);
        const int field = context.fieldIndex(data.field());
        // Multi-line data becomes FillMultiLineText, which FillBand tracks so that it can grow the
        // band.
        if (data.isMultiLine()) {
            return std::make_unique<FillMultiLineText>(box, style, alignment, field,
                                                       data.displayFormat());
        }
        const bool detail = band.kind() == Band::Kind::Detail;
        return std::make_unique<FillDataText>(box, style, alignment, field, data.displayFormat(),
                                              detail && data.suppressRepeatedValues(),
                                              data.reprintOnNewPage());
    }
    case Element::Kind::SumText: {
        const auto &sum = static_cast<const SumText &>(text);
        const int field = context.fieldIndex(sum.field());
        // Every sum keeps its field's running total, also one that prints a group's.
        const int slot = context.sumSlot(field);
        // In group header and footer bands the slot is still taken, so its field keeps a running
        // total, but the sum prints the group's scope through slot -1.
        const bool group = band.kind() == Band::Kind::GroupHeader
                           || band.kind() == Band::Kind::GroupFooter;
        return std::make_unique<FillSum>(box, style, alignment, sum.displayFormat(), field,
                                         group ? -1 : slot);
    }
    case Element::Kind::SystemText: {
        const auto &system = static_cast<const SystemText &>(text);
        if (system.variable() == SystemText::Variable::PageNumber)
            return std::make_unique<FillPageNumber>(box, style, alignment);
        // Any variable other than the page number prints the print moment in the element's
        // dateTimeFormat, fitted once.
        return std::make_unique<FillFixedText>(box, style, alignment,
                                               context.printMoment().toString(
                                                   system.dateTimeFormat()),
                                               context);
    }
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<FillElement> FillElement::make(const Element &element, const Band &band,
                                               FillContext &context)
{
    // The design geometry is shifted by the left margin, so m_box's left is measured from the
    // sheet's edge while its top stays relative to the band.
    const QRectF box = element.geometry().translated(context.leftMargin(), 0);
    // Text elements are caught first by their type, since makeText switches over their kinds.
    if (auto *text = dynamic_cast<const TextElement *>(&element))
        return makeText(*text, box, band, context);
    switch (element.kind()) {
    case Element::Kind::Line:
        return std::make_unique<FillLine>(box, static_cast<const Line &>(element));
    case Element::Kind::Rectangle:
        return std::make_unique<FillRectangle>(box, static_cast<const Rectangle &>(element));
    case Element::Kind::Image: {
        const QImage picture = static_cast<const Image &>(element).picture();
        // A null picture prints nothing; any other is registered with the document when the filler
        // is made.
        if (picture.isNull())
            return nullptr;
        return std::make_unique<FillImage>(box, context.imageIndex(picture));
    }
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// FillMultiLineText

FillMultiLineText::FillMultiLineText(const QRectF &box, int style, quint8 alignment, int field,
                                     const QString &displayFormat)
    : FillElement(box)
    , m_style(style)
    , m_alignment(alignment)
    , m_field(field)
    , m_displayFormat(displayFormat)
{}

double FillMultiLineText::lineHeight(const FillContext &context) const
{
    // This uses the same measure that lines() breaks with, so line count times line height matches
    // what prints.
    return context.fitter().measure(m_style).lineHeightMm();
}

QStringList FillMultiLineText::lines(const FillContext &context, int row) const
{
    if (context.rowCount() == 0)
        return {};
    // Breaks the formatted value to the box's width; the list can hold empty lines.
    return breakLines(context.fitter().measure(m_style),
                      m_displayFormat.format(context.value(row, m_field)), m_box.width());
}

double FillMultiLineText::growth(const FillContext &context, int row) const
{
    // The result can be negative. Example: with a 10 mm box and 4 mm lines, 3 lines give 2 mm of
    // growth, and 2 lines give -2 mm, which FillBand::heightFor discards.
    return lines(context, row).size() * lineHeight(context) - m_box.height();
}

void FillMultiLineText::fill(FillContext &context, double top, const BandRows &rows) const
{
    if (context.rowCount() == 0)
        return;
    // Prints every line from the box's top. A band that flows over pages calls fillLines with
    // pieces instead.
    fillLines(context, m_box.translated(0, top), lines(context, rows.row));
}

void FillMultiLineText::fillLines(FillContext &context, const QRectF &box,
                                  const QStringList &lines) const
{
    const double height = lineHeight(context);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // An empty line adds no item, but i still advances, so the lines below it keep their
        // places and a blank line leaves a gap.
        if (lines.at(i).isEmpty())
            continue;
        PageItem item;
        // Only box's left, top and width are used: each line is its own line high, so callers may
        // pass a box with zero height.
        item.rect = QRectF(box.left(), box.top() + i * height, box.width(), height);
        item.text = lines.at(i);
        item.index = m_style;
        item.alignment = m_alignment;
        context.page().items.append(std::move(item));
    }
}

// ---------------------------------------------------------------------------------------------
// FillBand

FillBand::FillBand(const Band *band, FillContext &context)
    : m_height(band->isVisible() ? band->height() : 0)
    , m_printed(band->isVisible() && band->height() > 0)
{
    // A hidden band, or one with no height, builds no elements, so its fill adds nothing.
    if (!m_printed)
        return;
    const QList<Element *> elements = band->elements();
    for (const Element *element : elements) {
        if (!element->isVisible())
            continue;
        std::unique_ptr<FillElement> filler = FillElement::make(*element, *band, context);
        // Elements that make returns as nullptr never print, so they are left out.
        if (!filler)
            continue;
        // Raw pointers into objects owned by m_elements. They stay valid when the FillBand is
        // moved, because moving the unique_ptrs leaves their targets in place.
        if (auto *text = dynamic_cast<const FillMultiLineText *>(filler.get()))
            m_multiLines.push_back(text);
        m_elements.push_back(std::move(filler));
    }
}

double FillBand::heightFor(const FillContext &context, int row) const
{
    // The band grows by what its tallest multi-line text needs beyond its own box.
    double growth = 0;
    // growth starts at 0, so a band never prints shorter than its designed height.
    for (const FillMultiLineText *text : m_multiLines)
        growth = std::max(growth, text->growth(context, row));
    return m_height + growth;
}

void FillBand::fill(FillContext &context, double top, const BandRows &rows) const
{
    // Elements fill in design order, so the page gets the items of later elements after those of
    // earlier ones.
    for (const auto &element : m_elements)
        element->fill(context, top, rows);
}

void FillBand::fillFixedPart(FillContext &context, double top, const BandRows &rows) const
{
    for (const auto &element : m_elements) {
        // Multi-line texts are skipped here; the filler prints them a page at a time through
        // fillLines.
        if (!dynamic_cast<const FillMultiLineText *>(element.get()))
            element->fill(context, top, rows);
    }
}

} // namespace report
