#include "platform/report/fill/Layout.h"

#include "platform/format/DisplayFormat.h"
#include "platform/report/fill/LineBreak_p.h"
#include "platform/report/fill/TextFitter_p.h"
#include "platform/report/model/DataPipeline.h"
#include "platform/report/model/DataText.h"
#include "platform/report/model/Group.h"
#include "platform/report/model/Image.h"
#include "platform/report/model/Label.h"
#include "platform/report/model/Line.h"
#include "platform/report/model/Rectangle.h"
#include "platform/report/model/Report.h"
#include "platform/report/model/ReportError.h"
#include "platform/report/model/SumText.h"
#include "platform/report/model/SystemText.h"
#include "platform/report/pages/Document.h"

#include <QCoreApplication>
#include <QHash>

#include <vector>

namespace report {

namespace {

// Lengths are compared with this slack so that bands whose heights add up to the body exactly
// still fit despite floating-point sums.
constexpr double epsilon = 1e-6;

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull;
    return a == b;
}

// Neumaier's compensated sum: long columns of weights add up to the decimal total a person
// would get, so a total that should end in 5 at the fourth decimal rounds the way it should.
struct Sum
{
    double sum = 0;
    double compensation = 0;
    void add(double value)
    {
        const double total = sum + value;
        if (std::fabs(sum) >= std::fabs(value))
            compensation += (sum - total) + value;
        else
            compensation += (value - total) + sum;
        sum = total;
    }
    double value() const { return sum + compensation; }
};

// An element resolved once per run: its field, format, style and absolute offsets.
struct Prepared
{
    const Element *element = nullptr;
    Element::Kind kind = Element::Kind::Label;
    QRectF box; // left from the sheet's edge, top from the band's top
    int style = -1;
    int image = -1;
    int field = -1;
    int sumSlot = -1; // index of the running sum of its field
    quint8 alignment = 0;
    format::DisplayFormat displayFormat;
    QString text; // labels and the print moment: the text, fitted once
    FittedText fitted;
    bool suppressRepeated = false;
    bool reprintOnNewPage = false;
    bool multiLine = false;
    SystemText::Variable variable = SystemText::Variable::PageNumber;
    QRgb colour = 0;
    QRgb penColour = 0;
    float penWidth = 0;
};

struct PreparedBand
{
    const Band *band = nullptr;
    double height = 0;
    bool printed = false;   // visible and with a height
    bool stretches = false; // holds multi-line texts: its height depends on the row
    std::vector<Prepared> elements;
};

// One level of grouping, and where its groups lie in the rows.
struct GroupLevel
{
    // Where a group of this level starts: the end (exclusive) of the group, its height, and
    // the height it needs before its first detail line can print (its header and the lead of
    // its first inner group, all of that one when it is kept together and fits a page).
    struct Span
    {
        int end = -1;
        double height = 0;
        double lead = 0;
    };

    int field = -1;
    bool keepTogether = false;
    PreparedBand header;
    PreparedBand footer;
    // Per row: the group that starts there; end -1 when none does.
    std::vector<Span> spans;

    bool startsAt(int row) const { return spans[row].end >= 0; }
};

class Filler
{
public:
    Filler(const Report &report, const ProgressCallback &progress)
        : m_report(report)
        , m_pipeline(*report.pipeline())
        , m_progress(progress)
        , m_document(std::make_shared<Document>())
        , m_fitter(m_document->styles)
    {}

    std::shared_ptr<Document> run();

private:
    PreparedBand prepareBand(const Band *band);
    FittedText fitText(const Prepared &p, const QString &text);
    int imageIndex(const QImage &image);
    int fieldIndex(const QString &field) const;

    void prepareBands();
    void measureBody();
    // Where each level's groups start and end, then how tall each group is.
    void findGroups();
    void measureGroups();
    // Prints one row: the headers of the groups it starts, its detail line, the footers of the
    // groups it ends. `groupStart` keeps, per level, where the current group started.
    void placeRow(int row, std::vector<int> &groupStart);
    void startPage();
    void finishPage();
    // Moves to a new page when `height` does not fit what is left of this one, unless the page
    // has nothing in its body yet (a band taller than the body then overflows rather than
    // producing empty pages forever).
    void makeRoom(double height);
    void placeBand(const PreparedBand &band, int row, int scopeStart, int scopeEnd);
    void emitBand(const PreparedBand &band, double top, int row, int scopeStart, int scopeEnd);
    // A band whose multi-line texts need more than a whole page: its other elements print on
    // a new page, and its texts go on over as many pages as they need.
    void placeAcrossPages(const PreparedBand &band, int row, int scopeStart, int scopeEnd);
    // One text item per line, from the top of `box` down, each a line high.
    void emitLines(const Prepared &p, const QRectF &box, const QStringList &lines);
    double sumOver(int field, int start, int end) const;
    // The band's height for `row`: its own, or more when its multi-line texts need it.
    double heightFor(const PreparedBand &band, int row) const;
    double detailHeight(int row) const;
    QStringList multiLineText(const Prepared &p, int row) const;

    const Report &m_report;
    const DataPipeline &m_pipeline;
    const ProgressCallback &m_progress;
    std::shared_ptr<Document> m_document;
    TextFitter m_fitter;
    QHash<qint64, int> m_imageByKey;

    int m_rowCount = 0;
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    double m_footerTop = 0;
    QString m_printMoment;

    PreparedBand m_header;
    PreparedBand m_footer;
    PreparedBand m_detail;
    PreparedBand m_summary;
    std::vector<GroupLevel> m_levels; // outermost first
    // Per row, when the detail band stretches; empty when every line has the band's height.
    std::vector<double> m_detailHeights;
    double m_bodyHeight = 0;

    std::vector<int> m_sumFields; // fields with a running sum
    std::vector<Sum> m_running;   // over the rows printed so far

    Page m_page;
    double m_y = 0;
    bool m_bodyUsed = false;
    int m_firstRowOfPage = 0;
    int m_lastRowOfPage = -1;
    int m_currentRow = 0;
    bool m_firstDetailOnPage = true;
};

int Filler::fieldIndex(const QString &field) const
{
    const int index = m_pipeline.fieldIndex(field);
    if (index < 0) {
        throw ReportError(QCoreApplication::translate("report::Layout",
                                                      "O campo \"%1\" não existe nos dados do "
                                                      "relatório.")
                              .arg(field));
    }
    return index;
}

FittedText Filler::fitText(const Prepared &p, const QString &text)
{
    return m_fitter.fit(p.style, text, p.box.width());
}

int Filler::imageIndex(const QImage &image)
{
    const auto it = m_imageByKey.constFind(image.cacheKey());
    if (it != m_imageByKey.constEnd())
        return it.value();
    m_document->images.append(image);
    const int index = int(m_document->images.size() - 1);
    m_imageByKey.insert(image.cacheKey(), index);
    return index;
}

PreparedBand Filler::prepareBand(const Band *band)
{
    PreparedBand prepared;
    prepared.band = band;
    prepared.height = band->isVisible() ? band->height() : 0;
    prepared.printed = band->isVisible() && band->height() > 0;
    if (!prepared.printed)
        return prepared;
    const double leftMargin = m_report.pageSetup().margins.left();
    const QList<Element *> elements = band->elements();
    for (const Element *element : elements) {
        if (!element->isVisible())
            continue;
        Prepared p;
        p.element = element;
        p.kind = element->kind();
        p.box = element->geometry().translated(leftMargin, 0);
        if (auto *text = dynamic_cast<const TextElement *>(element)) {
            p.style = m_fitter.styleIndex(text->font(), text->colour());
            p.alignment = quint8(text->alignment() & Qt::AlignHorizontal_Mask);
            if (p.box.height() <= 0)
                p.box.setHeight(m_fitter.measure(p.style).lineHeightMm());
        }
        switch (p.kind) {
        case Element::Kind::Label:
            p.text = static_cast<const Label *>(element)->text();
            if (p.text.isEmpty())
                continue;
            p.fitted = fitText(p, p.text);
            break;
        case Element::Kind::DataText: {
            auto *data = static_cast<const DataText *>(element);
            p.field = fieldIndex(data->field());
            p.displayFormat = format::DisplayFormat(data->displayFormat());
            p.suppressRepeated = data->suppressRepeatedValues();
            p.reprintOnNewPage = data->reprintOnNewPage();
            p.multiLine = data->isMultiLine();
            prepared.stretches = prepared.stretches || p.multiLine;
            break;
        }
        case Element::Kind::SumText: {
            auto *sum = static_cast<const SumText *>(element);
            p.field = fieldIndex(sum->field());
            p.displayFormat = format::DisplayFormat(sum->displayFormat());
            const auto slot = std::find(m_sumFields.begin(), m_sumFields.end(), p.field);
            p.sumSlot = int(slot - m_sumFields.begin());
            if (slot == m_sumFields.end())
                m_sumFields.push_back(p.field);
            break;
        }
        case Element::Kind::SystemText: {
            auto *system = static_cast<const SystemText *>(element);
            p.variable = system->variable();
            if (p.variable == SystemText::Variable::PrintDateTime) {
                const QDateTime moment = m_report.printDateTime().isValid()
                                             ? m_report.printDateTime()
                                             : QDateTime::currentDateTime();
                p.text = moment.toString(system->dateTimeFormat());
                p.fitted = fitText(p, p.text);
            }
            break;
        }
        case Element::Kind::Line: {
            auto *line = static_cast<const Line *>(element);
            p.colour = line->colour().rgba();
            p.penWidth = float(line->penWidth());
            break;
        }
        case Element::Kind::Rectangle: {
            auto *rect = static_cast<const Rectangle *>(element);
            p.colour = rect->fillColour().isValid() ? rect->fillColour().rgba() : 0;
            p.penColour = rect->penColour().rgba();
            p.penWidth = float(rect->penWidth());
            break;
        }
        case Element::Kind::Image: {
            const QImage picture = static_cast<const Image *>(element)->picture();
            if (picture.isNull())
                continue;
            p.image = imageIndex(picture);
            break;
        }
        }
        prepared.elements.push_back(std::move(p));
    }
    return prepared;
}

void Filler::findGroups()
{
    // A level breaks at the first row, where an outer level breaks, or where its field changes.
    std::vector<char> breaks(m_rowCount, 0);
    for (GroupLevel &level : m_levels) {
        level.spans.assign(m_rowCount, GroupLevel::Span());
        QVariant previous;
        int start = 0;
        for (int row = 0; row < m_rowCount; ++row) {
            const QVariant value = m_pipeline.value(row, level.field);
            if (row == 0 || breaks[row] || !sameValue(value, previous)) {
                if (row > 0)
                    level.spans[start].end = row;
                breaks[row] = 1;
                start = row;
            }
            previous = value;
        }
        if (m_rowCount > 0)
            level.spans[start].end = m_rowCount;
    }
}

void Filler::measureGroups()
{
    // From the innermost level out: header, contents, footer.
    for (int index = int(m_levels.size()) - 1; index >= 0; --index) {
        GroupLevel &level = m_levels[index];
        const GroupLevel *inner = index + 1 < int(m_levels.size()) ? &m_levels[index + 1] : nullptr;
        const double header = level.header.height;
        const double frame = header + level.footer.height;
        for (int start = 0; start < m_rowCount; start = level.spans[start].end) {
            GroupLevel::Span &span = level.spans[start];
            double height = frame;
            if (!inner) {
                if (m_detailHeights.empty()) {
                    height += (span.end - start) * m_detail.height;
                } else {
                    for (int row = start; row < span.end; ++row)
                        height += m_detailHeights[row];
                }
                span.lead = header + detailHeight(start);
            } else {
                for (int row = start; row < span.end; row = inner->spans[row].end)
                    height += inner->spans[row].height;
                const GroupLevel::Span &first = inner->spans[start];
                const bool innerWhole = inner->keepTogether
                                        && first.height <= m_bodyHeight + epsilon;
                span.lead = header + (innerWhole ? first.height : first.lead);
            }
            span.height = height;
        }
    }
}

double Filler::sumOver(int field, int start, int end) const
{
    Sum sum;
    for (int row = start; row < end; ++row) {
        const QVariant value = m_pipeline.value(row, field);
        if (!value.isNull() && value.isValid())
            sum.add(value.toDouble());
    }
    return sum.value();
}

QStringList Filler::multiLineText(const Prepared &p, int row) const
{
    if (m_rowCount == 0)
        return {};
    return breakLines(m_fitter.measure(p.style),
                      p.displayFormat.format(m_pipeline.value(row, p.field)), p.box.width());
}

double Filler::heightFor(const PreparedBand &band, int row) const
{
    if (!band.stretches)
        return band.height;
    // The band grows by what its tallest multi-line text needs beyond its own box.
    double growth = 0;
    for (const Prepared &p : band.elements) {
        if (p.multiLine) {
            const double needed = multiLineText(p, row).size()
                                  * m_fitter.measure(p.style).lineHeightMm();
            growth = std::max(growth, needed - p.box.height());
        }
    }
    return band.height + growth;
}

double Filler::detailHeight(int row) const
{
    return m_detailHeights.empty() ? m_detail.height : m_detailHeights.at(row);
}

void Filler::startPage()
{
    m_page = Page();
    m_page.number = int(m_document->pages.size()) + 1;
    m_page.items.reserve(512);
    m_firstRowOfPage = std::min(m_currentRow, std::max(0, m_rowCount - 1));
    m_lastRowOfPage = -1;
    m_firstDetailOnPage = true;
    m_bodyUsed = false;
    m_y = m_bodyTop;
    if (m_header.printed)
        emitBand(m_header, m_report.pageSetup().margins.top(), m_firstRowOfPage, 0, 0);
}

void Filler::finishPage()
{
    if (m_footer.printed) {
        const int row = m_lastRowOfPage >= 0 ? m_lastRowOfPage : m_firstRowOfPage;
        emitBand(m_footer, m_footerTop, row, 0, 0);
    }
    m_page.items.squeeze();
    m_document->pages.append(std::move(m_page));
    if (m_progress)
        m_progress(int(m_document->pages.size()));
}

void Filler::makeRoom(double height)
{
    if (m_bodyUsed && m_y + height > m_bodyBottom + epsilon) {
        finishPage();
        startPage();
    }
}

void Filler::placeBand(const PreparedBand &band, int row, int scopeStart, int scopeEnd)
{
    if (!band.printed)
        return;
    const double height = band.band == m_detail.band ? detailHeight(row) : heightFor(band, row);
    if (height > m_bodyHeight + epsilon) {
        placeAcrossPages(band, row, scopeStart, scopeEnd);
        return;
    }
    makeRoom(height);
    emitBand(band, m_y, row, scopeStart, scopeEnd);
    m_y += height;
    m_bodyUsed = true;
}

void Filler::emitBand(const PreparedBand &band, double top, int row, int scopeStart, int scopeEnd)
{
    const Band::Kind kind = band.band->kind();
    for (const Prepared &p : band.elements) {
        PageItem item;
        item.rect = p.box.translated(0, top);
        FittedText fitted = p.fitted;
        switch (p.kind) {
        case Element::Kind::Label:
            item.text = p.text;
            break;
        case Element::Kind::DataText: {
            if (m_rowCount == 0)
                continue;
            if (p.multiLine) {
                emitLines(p, item.rect, multiLineText(p, row));
                continue;
            }
            const QVariant value = m_pipeline.value(row, p.field);
            if (kind == Band::Kind::Detail && p.suppressRepeated && row > 0
                && !(p.reprintOnNewPage && m_firstDetailOnPage)
                && sameValue(value, m_pipeline.value(row - 1, p.field))) {
                continue;
            }
            item.text = p.displayFormat.format(value);
            fitted = fitText(p, item.text);
            break;
        }
        case Element::Kind::SumText: {
            double total = 0;
            if (kind == Band::Kind::GroupHeader || kind == Band::Kind::GroupFooter)
                total = sumOver(p.field, scopeStart, scopeEnd);
            else
                total = m_running.at(p.sumSlot).value();
            item.text = p.displayFormat.isEmpty() ? format::DisplayFormat::displayText(total)
                                                  : p.displayFormat.format(total);
            fitted = fitText(p, item.text);
            break;
        }
        case Element::Kind::SystemText:
            if (p.variable == SystemText::Variable::PageNumber) {
                item.text = QString::number(m_page.number);
                fitted = fitText(p, item.text);
            } else {
                item.text = p.text;
            }
            break;
        case Element::Kind::Line:
            item.kind = PageItem::Kind::Line;
            item.colour = p.colour;
            item.penWidth = p.penWidth;
            break;
        case Element::Kind::Rectangle:
            item.kind = PageItem::Kind::Rect;
            item.colour = p.colour;
            item.penColour = p.penColour;
            item.penWidth = p.penWidth;
            break;
        case Element::Kind::Image:
            item.kind = PageItem::Kind::Image;
            item.index = p.image;
            break;
        }
        if (item.kind == PageItem::Kind::Text) {
            if (item.text.isEmpty())
                continue;
            item.index = fitted.style;
            item.dropMm = fitted.dropMm;
            item.alignment = p.alignment;
        }
        m_page.items.append(std::move(item));
    }
}

void Filler::placeAcrossPages(const PreparedBand &band, int row, int scopeStart, int scopeEnd)
{
    makeRoom(m_bodyHeight);
    PreparedBand fixedPart = band;
    fixedPart.elements.clear();
    std::vector<const Prepared *> texts;
    std::vector<QStringList> lines;
    for (const Prepared &p : band.elements) {
        if (p.multiLine) {
            texts.push_back(&p);
            lines.push_back(multiLineText(p, row));
        } else {
            fixedPart.elements.push_back(p);
        }
    }
    emitBand(fixedPart, m_y, row, scopeStart, scopeEnd);
    std::vector<qsizetype> printed(texts.size(), 0);
    bool firstPage = true;
    for (;;) {
        double used = firstPage ? band.height : 0;
        bool more = false;
        for (size_t i = 0; i < texts.size(); ++i) {
            const Prepared &p = *texts[i];
            const double lineHeight = m_fitter.measure(p.style).lineHeightMm();
            const double top = m_y + (firstPage ? p.box.top() : 0);
            QStringList piece;
            // At least one line a page, so that a page shorter than a line still ends.
            while (printed[i] < lines[i].size()
                   && (piece.isEmpty()
                       || top + (piece.size() + 1) * lineHeight <= m_bodyBottom + epsilon)) {
                piece.append(lines[i].at(printed[i]++));
            }
            emitLines(p, QRectF(p.box.left(), top, p.box.width(), 0), piece);
            used = std::max(used, top - m_y + piece.size() * lineHeight);
            more = more || printed[i] < lines[i].size();
        }
        m_y += used;
        m_bodyUsed = true;
        if (!more)
            break;
        finishPage();
        startPage();
        firstPage = false;
    }
}

void Filler::emitLines(const Prepared &p, const QRectF &box, const QStringList &lines)
{
    const double lineHeight = m_fitter.measure(p.style).lineHeightMm();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        PageItem item;
        item.rect = QRectF(box.left(), box.top() + i * lineHeight, box.width(), lineHeight);
        item.text = lines.at(i);
        item.index = p.style;
        item.alignment = p.alignment;
        m_page.items.append(std::move(item));
    }
}

void Filler::prepareBands()
{
    m_header = prepareBand(m_report.header());
    m_footer = prepareBand(m_report.footer());
    for (int index = 0; index < m_report.groupCount(); ++index) {
        const Group *group = m_report.group(index);
        GroupLevel level;
        level.field = fieldIndex(group->field());
        level.header = prepareBand(group->header());
        level.footer = prepareBand(group->footer());
        level.keepTogether = group->keepTogether();
        m_levels.push_back(std::move(level));
    }
    m_detail = prepareBand(m_report.detail());
    m_summary = prepareBand(m_report.summary());
    m_running.assign(m_sumFields.size(), Sum());
    if (m_detail.stretches) {
        m_detailHeights.resize(m_rowCount);
        for (int row = 0; row < m_rowCount; ++row)
            m_detailHeights[row] = heightFor(m_detail, row);
    }
}

void Filler::measureBody()
{
    const double paperHeight = m_document->paperSizeMm.height();
    const PageSetup setup = m_report.pageSetup();
    m_bodyTop = setup.margins.top() + m_header.height;
    m_footerTop = paperHeight - setup.margins.bottom() - m_footer.height;
    m_bodyBottom = m_footerTop;
    m_bodyHeight = m_bodyBottom - m_bodyTop;
    if (m_bodyHeight <= 0) {
        throw ReportError(
            QCoreApplication::translate("report::Layout",
                                        "Os cabeçalhos e rodapés não deixam espaço na página."));
    }
}

void Filler::placeRow(int row, std::vector<int> &groupStart)
{
    m_currentRow = row;
    for (size_t index = 0; index < m_levels.size(); ++index) {
        const GroupLevel &level = m_levels[index];
        if (!level.startsAt(row))
            continue;
        groupStart[index] = row;
        // A group kept together that fits a page starts on a new one when the rest of this
        // page is too short; any group starts on a new page rather than leave its heading
        // alone at the bottom of this one.
        const GroupLevel::Span &span = level.spans[row];
        const bool whole = level.keepTogether && span.height <= m_bodyHeight + epsilon;
        const double needed = whole ? span.height : span.lead;
        if (m_bodyUsed && m_y + needed > m_bodyBottom + epsilon
            && needed <= m_bodyHeight + epsilon) {
            finishPage();
            startPage();
        }
        placeBand(level.header, row, row, span.end);
    }
    for (size_t slot = 0; slot < m_sumFields.size(); ++slot) {
        const QVariant value = m_pipeline.value(row, m_sumFields[slot]);
        if (!value.isNull() && value.isValid())
            m_running[slot].add(value.toDouble());
    }
    if (m_detail.printed) {
        makeRoom(detailHeight(row));
        m_lastRowOfPage = row;
        placeBand(m_detail, row, 0, 0);
        m_firstDetailOnPage = false;
    } else {
        m_lastRowOfPage = row;
    }
    for (int index = int(m_levels.size()) - 1; index >= 0; --index) {
        const int start = groupStart[index];
        if (m_levels[index].spans[start].end == row + 1)
            placeBand(m_levels[index].footer, row, start, row + 1);
    }
}

std::shared_ptr<Document> Filler::run()
{
    TextMeasure::installFontSubstitutions();
    const PageSetup setup = m_report.pageSetup();
    m_document->title = setup.documentName;
    m_document->paper = setup.paper;
    m_document->orientation = setup.orientation;
    m_document->paperSizeMm = setup.paperSizeMm();
    m_rowCount = m_pipeline.rowCount();

    prepareBands();
    measureBody();
    findGroups();
    measureGroups();

    std::vector<int> groupStart(m_levels.size(), 0);
    m_currentRow = 0;
    startPage();
    for (int row = 0; row < m_rowCount; ++row)
        placeRow(row, groupStart);
    m_currentRow = m_rowCount;
    placeBand(m_summary, std::max(0, m_rowCount - 1), 0, m_rowCount);
    finishPage();
    return m_document;
}

} // namespace

std::shared_ptr<Document> Layout::run(const Report &report, const ProgressCallback &progress)
{
    if (!report.pipeline()) {
        throw ReportError(
            QCoreApplication::translate("report::Layout", "O relatório não tem dados ligados."));
    }
    return Filler(report, progress).run();
}

std::shared_ptr<const Document> generate(Report &report, const ProgressCallback &progress)
{
    report.runBeforePrint();
    return Layout::run(report, progress);
}

} // namespace report
