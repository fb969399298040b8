#pragma once

#include "platform/format/DisplayFormat.h"
#include "platform/report/fill/TextFitter_p.h"
#include "platform/report/pages/Page.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>

#include <memory>
#include <vector>

namespace report {

class Band;
class DataPipeline;
class Element;

// Neumaier's compensated sum: long columns of weights add up to the decimal total a person
// would get, so a total that should end in 5 at the fourth decimal rounds the way it should.
struct CompensatedSum
{
    double sum = 0;
    double compensation = 0;
    void add(double value);
    double value() const { return sum + compensation; }
};

// NULL equals NULL, and nothing else.
bool sameValue(const QVariant &a, const QVariant &b);

// Which rows a band prints for: the row it reads, and for a group band the group's rows.
struct BandRows
{
    int row = 0;
    int scopeStart = 0;
    int scopeEnd = 0;
};

// What the fill-side elements share while a report is filled: its rows, its text styles and
// pictures, the page being filled and the running sums. The filler moves the page on; the
// elements read and add to it.
class FillContext
{
public:
    FillContext(const DataPipeline &pipeline, Document &document, double leftMargin,
                const QDateTime &printMoment);

    const DataPipeline &pipeline() const { return m_pipeline; }
    int rowCount() const { return m_rowCount; }
    QVariant value(int row, int field) const;
    TextFitter &fitter() { return m_fitter; }
    const TextFitter &fitter() const { return m_fitter; }

    // Resolved once, while the elements are made.
    double leftMargin() const { return m_leftMargin; }
    QDateTime printMoment() const { return m_printMoment; }
    // Throws ReportError when the pipeline has no such field.
    int fieldIndex(const QString &field) const;
    int imageIndex(const QImage &image);
    // The running sum kept for `field`, added when new.
    int sumSlot(int field);

    // While pages are filled.
    Page &page() { return m_page; }
    bool firstDetailOnPage() const { return m_firstDetailOnPage; }
    void setFirstDetailOnPage(bool first) { m_firstDetailOnPage = first; }
    void addToRunningSums(int row);
    double runningSum(int slot) const { return m_running.at(slot).value(); }
    double sumOver(int field, int start, int end) const;

private:
    const DataPipeline &m_pipeline;
    Document &m_document;
    TextFitter m_fitter;
    const int m_rowCount;
    const double m_leftMargin;
    const QDateTime m_printMoment;
    QHash<qint64, int> m_imageByKey;
    std::vector<int> m_sumFields;          // fields with a running sum
    std::vector<CompensatedSum> m_running; // over the rows printed so far
    Page m_page;
    bool m_firstDetailOnPage = true;
};

// The fill side of one element of the design: resolved once per run against the rows and the
// styles, it knows how to print itself into the page being filled, so the filler never asks
// what kind of element it holds.
class FillElement
{
public:
    virtual ~FillElement() = default;
    // Adds the element's items for `rows` to the page, its band's top at `top` (millimetres
    // from the sheet's top).
    virtual void fill(FillContext &context, double top, const BandRows &rows) const = 0;

    // The fill-side object for `element` in `band`; nullptr when it prints nothing whatever the
    // rows (an empty label, an image without a picture).
    static std::unique_ptr<FillElement> make(const Element &element, const Band &band,
                                             FillContext &context);

protected:
    explicit FillElement(const QRectF &box)
        : m_box(box)
    {}
    // Left from the sheet's edge, top from the band's top.
    const QRectF m_box;
};

// A long text broken into as many lines as it needs: it makes its band taller, and a band that
// holds one may flow over several pages.
class FillMultiLineText final : public FillElement
{
public:
    FillMultiLineText(const QRectF &box, int style, quint8 alignment, int field,
                      const QString &displayFormat);

    void fill(FillContext &context, double top, const BandRows &rows) const override;

    QRectF box() const { return m_box; }
    double lineHeight(const FillContext &context) const;
    QStringList lines(const FillContext &context, int row) const;
    // How much more room than its own box the text needs on `row`.
    double growth(const FillContext &context, int row) const;
    // One text item per line, from the top of `box` down, each a line high.
    void fillLines(FillContext &context, const QRectF &box, const QStringList &lines) const;

private:
    const int m_style;
    const quint8 m_alignment;
    const int m_field;
    const format::DisplayFormat m_displayFormat;
};

// A band as the filler prints it: its height, and its elements in drawing order.
class FillBand
{
public:
    FillBand() = default;
    FillBand(const Band *band, FillContext &context);
    FillBand(FillBand &&) = default;
    FillBand &operator=(FillBand &&) = default;

    // Visible and with a height.
    bool isPrinted() const { return m_printed; }
    double height() const { return m_height; }
    // The band's height for `row`: its own, or more when its multi-line texts need it.
    double heightFor(const FillContext &context, int row) const;
    bool stretches() const { return !m_multiLines.empty(); }
    const std::vector<const FillMultiLineText *> &multiLineTexts() const { return m_multiLines; }

    void fill(FillContext &context, double top, const BandRows &rows) const;
    // Everything but the multi-line texts, for a band that flows over pages.
    void fillFixedPart(FillContext &context, double top, const BandRows &rows) const;

private:
    double m_height = 0;
    bool m_printed = false;
    std::vector<std::unique_ptr<FillElement>> m_elements;
    std::vector<const FillMultiLineText *> m_multiLines;
};

} // namespace report
