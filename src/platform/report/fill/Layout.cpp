#include "platform/report/fill/Layout.h"

#include "platform/report/fill/FillElement_p.h"
#include "platform/report/fill/SectionSurface.h"
#include "platform/report/model/DataPipeline.h"
#include "platform/report/model/Group.h"
#include "platform/report/model/PageSection.h"
#include "platform/report/model/Report.h"
#include "platform/report/model/ReportError.h"
#include "platform/report/pages/Document.h"
#include "platform/report/pages/PageSink.h"

#include <QCoreApplication>

#include <limits>
#include <vector>

namespace report {

namespace {

// Lengths are compared with this slack so that bands whose heights add up to the body exactly
// still fit despite floating-point sums.
constexpr double epsilon = 1e-6;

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
    FillBand header;
    FillBand footer;
    // Per row: the group that starts there; end -1 when none does.
    std::vector<Span> spans;

    bool startsAt(int row) const { return spans[row].end >= 0; }
};

// Where the body of every page lies, between the page header and the page footer.
struct Body
{
    double top = 0;
    double bottom = 0; // where the page footer starts
    double height() const { return bottom - top; }
};

// Reads the rows and lays them out page by page. Everything the pages depend on is resolved
// in the constructor, each step from the ones before it, so that filling has nothing left to
// set up; run() then places the rows in order.
class Filler
{
public:
    Filler(const Report &report, const ProgressCallback &progress, PageSink *sink);

    // Lays rows out until `pages` more pages are finished or the report ends; false once it has.
    bool layOut(int pages);
    const std::shared_ptr<Document> &document() const { return m_document; }

private:
    static std::shared_ptr<Document> newDocument(const PageSetup &setup);
    static QDateTime printMoment(const Report &report);
    Body measureBody() const;
    std::vector<GroupLevel> prepareGroups();
    std::vector<double> measureDetails() const;
    // Where each level's groups start and end, then how tall each group is.
    void findGroups();
    void measureGroups();

    // The one rule for moving on to a new page: something that needs `height` starts one when
    // this page's body holds something already and the rest of it is too short. An empty body
    // takes anything, so that a band taller than the body overflows (or flows over pages)
    // rather than leave empty pages behind.
    void makeRoom(double height);
    void newPage();
    void startPage();
    void finishPage();

    // Prints one row: the headers of the groups it starts, its detail line, the footers of the
    // groups it ends. `groupStart` keeps, per level, where the current group started.
    void placeRow(int row, std::vector<int> &groupStart);
    void placeBand(const FillBand &band, const BandRows &rows);
    // A band whose multi-line texts need more than a whole page, on a page of its own: its
    // other elements print there, and its texts go on over as many pages as they need.
    void placeAcrossPages(const FillBand &band, const BandRows &rows);
    double detailHeight(int row) const;

    const Report &m_report;
    // A copy: a run that goes on a few pages at a time outlives its caller's callback.
    const ProgressCallback m_progress;
    PageSink *const m_sink;
    const PageSetup m_setup;
    std::shared_ptr<Document> m_document;
    FillContext m_context;
    const int m_rowCount;
    // The bands in the order their elements are resolved, which is the order their text
    // styles take in the document.
    FillBand m_header;
    FillBand m_footer;
    std::vector<GroupLevel> m_levels; // outermost first
    FillBand m_detail;
    FillBand m_summary;
    const Body m_body;
    // Per row, when the detail band stretches; empty when every line has the band's height.
    const std::vector<double> m_detailHeights;

    // Where a run that lays out a few pages at a time stands.
    bool m_started = false;
    bool m_finished = false;
    int m_nextRow = 0;
    std::vector<int> m_groupStart; // per level, the row its current group started at

    double m_y = 0;
    bool m_bodyUsed = false;
    int m_firstRowOfPage = 0;
    int m_lastRowOfPage = -1;
    int m_currentRow = 0;
    int m_pagesFinished = 0;
};

Filler::Filler(const Report &report, const ProgressCallback &progress, PageSink *sink)
    : m_report(report)
    , m_progress(progress)
    , m_sink(sink)
    , m_setup(report.pageSetup())
    , m_document(newDocument(m_setup))
    , m_context(*report.pipeline(), *m_document, m_setup.margins.left(), printMoment(report))
    , m_rowCount(m_context.rowCount())
    , m_header(report.header(), m_context)
    , m_footer(report.footer(), m_context)
    , m_levels(prepareGroups())
    , m_detail(report.detail(), m_context)
    , m_summary(report.summary(), m_context)
    , m_body(measureBody())
    , m_detailHeights(measureDetails())
    , m_groupStart(m_levels.size(), 0)
{
    findGroups();
    measureGroups();
}

std::shared_ptr<Document> Filler::newDocument(const PageSetup &setup)
{
    TextMeasure::installFontSubstitutions();
    auto document = std::make_shared<Document>();
    document->title = setup.documentName;
    document->paper = setup.paper;
    document->orientation = setup.orientation;
    document->paperSizeMm = setup.paperSizeMm();
    return document;
}

QDateTime Filler::printMoment(const Report &report)
{
    return report.printDateTime().isValid() ? report.printDateTime() : QDateTime::currentDateTime();
}

std::vector<GroupLevel> Filler::prepareGroups()
{
    std::vector<GroupLevel> levels;
    for (int index = 0; index < m_report.groupCount(); ++index) {
        const Group *group = m_report.group(index);
        GroupLevel level;
        level.field = m_context.fieldIndex(group->field());
        level.header = FillBand(group->header(), m_context);
        level.footer = FillBand(group->footer(), m_context);
        level.keepTogether = group->keepTogether();
        levels.push_back(std::move(level));
    }
    return levels;
}

Body Filler::measureBody() const
{
    Body body;
    body.top = m_setup.margins.top() + m_header.height();
    body.bottom = m_document->paperSizeMm.height() - m_setup.margins.bottom() - m_footer.height();
    if (body.height() <= 0) {
        throw ReportError(
            QCoreApplication::translate("report::Layout",
                                        "Os cabeçalhos e rodapés não deixam espaço na página."));
    }
    return body;
}

std::vector<double> Filler::measureDetails() const
{
    std::vector<double> heights;
    if (m_detail.stretches()) {
        heights.resize(m_rowCount);
        for (int row = 0; row < m_rowCount; ++row)
            heights[row] = m_detail.heightFor(m_context, row);
    }
    return heights;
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
            const QVariant value = m_context.value(row, level.field);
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
        const double header = level.header.height();
        const double frame = header + level.footer.height();
        for (int start = 0; start < m_rowCount; start = level.spans[start].end) {
            GroupLevel::Span &span = level.spans[start];
            double height = frame;
            if (!inner) {
                if (m_detailHeights.empty()) {
                    height += (span.end - start) * m_detail.height();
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
                                        && first.height <= m_body.height() + epsilon;
                span.lead = header + (innerWhole ? first.height : first.lead);
            }
            span.height = height;
        }
    }
}

double Filler::detailHeight(int row) const
{
    return m_detailHeights.empty() ? m_detail.height() : m_detailHeights.at(row);
}

void Filler::startPage()
{
    Page &page = m_context.page();
    page = Page();
    page.number = m_pagesFinished + 1;
    page.items.reserve(512);
    m_firstRowOfPage = std::min(m_currentRow, std::max(0, m_rowCount - 1));
    m_lastRowOfPage = -1;
    m_context.setFirstDetailOnPage(true);
    m_bodyUsed = false;
    m_y = m_body.top;
    if (m_header.isPrinted())
        m_header.fill(m_context, m_setup.margins.top(), BandRows{m_firstRowOfPage, 0, 0});
}

void Filler::finishPage()
{
    if (m_footer.isPrinted()) {
        const int row = m_lastRowOfPage >= 0 ? m_lastRowOfPage : m_firstRowOfPage;
        m_footer.fill(m_context, m_body.bottom, BandRows{row, 0, 0});
    }
    if (m_sink)
        m_sink->takePage(*m_document, m_context.page());
    else
        m_document->appendPage(m_context.page());
    ++m_pagesFinished;
    if (m_progress)
        m_progress(m_pagesFinished);
}

void Filler::newPage()
{
    finishPage();
    startPage();
}

void Filler::makeRoom(double height)
{
    if (m_bodyUsed && m_y + height > m_body.bottom + epsilon)
        newPage();
}

void Filler::placeBand(const FillBand &band, const BandRows &rows)
{
    if (!band.isPrinted())
        return;
    const bool detail = &band == &m_detail;
    const double height = detail ? detailHeight(rows.row) : band.heightFor(m_context, rows.row);
    // One taller than the body needs a page of its own to start on.
    const bool flows = height > m_body.height() + epsilon;
    makeRoom(flows ? m_body.height() : height);
    // The page footer reads the last row of its page: the line that moved on is not that.
    if (detail)
        m_lastRowOfPage = rows.row;
    if (flows) {
        placeAcrossPages(band, rows);
        return;
    }
    band.fill(m_context, m_y, rows);
    m_y += height;
    m_bodyUsed = true;
}

void Filler::placeAcrossPages(const FillBand &band, const BandRows &rows)
{
    band.fillFixedPart(m_context, m_y, rows);
    const std::vector<const FillMultiLineText *> &texts = band.multiLineTexts();
    std::vector<QStringList> lines;
    for (const FillMultiLineText *text : texts)
        lines.push_back(text->lines(m_context, rows.row));
    std::vector<qsizetype> printed(texts.size(), 0);
    bool firstPage = true;
    for (;;) {
        double used = firstPage ? band.height() : 0;
        bool more = false;
        for (size_t i = 0; i < texts.size(); ++i) {
            const FillMultiLineText &text = *texts[i];
            const QRectF box = text.box();
            const double lineHeight = text.lineHeight(m_context);
            const double top = m_y + (firstPage ? box.top() : 0);
            QStringList piece;
            // At least one line a page, so that a page shorter than a line still ends.
            while (printed[i] < lines[i].size()
                   && (piece.isEmpty()
                       || top + (piece.size() + 1) * lineHeight <= m_body.bottom + epsilon)) {
                piece.append(lines[i].at(printed[i]++));
            }
            text.fillLines(m_context, QRectF(box.left(), top, box.width(), 0), piece);
            used = std::max(used, top - m_y + piece.size() * lineHeight);
            more = more || printed[i] < lines[i].size();
        }
        m_y += used;
        m_bodyUsed = true;
        if (!more)
            break;
        newPage();
        firstPage = false;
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
        // alone at the bottom of this one. A heading with more lead than a whole page asks for
        // nothing here: its bands ask for their own room.
        const GroupLevel::Span &span = level.spans[row];
        const bool whole = level.keepTogether && span.height <= m_body.height() + epsilon;
        const double needed = whole ? span.height : span.lead;
        if (needed <= m_body.height() + epsilon)
            makeRoom(needed);
        placeBand(level.header, BandRows{row, row, span.end});
    }
    m_context.addToRunningSums(row);
    if (m_detail.isPrinted()) {
        placeBand(m_detail, BandRows{row, 0, 0});
        m_context.setFirstDetailOnPage(false);
    } else {
        m_lastRowOfPage = row;
    }
    for (int index = int(m_levels.size()) - 1; index >= 0; --index) {
        const int start = groupStart[index];
        if (m_levels[index].spans[start].end == row + 1)
            placeBand(m_levels[index].footer, BandRows{row, start, row + 1});
    }
}

bool Filler::layOut(int pages)
{
    if (m_finished)
        return false;
    if (!m_started) {
        m_currentRow = 0;
        startPage();
        m_started = true;
    }
    // The page being filled is not finished: the count is of pages handed on.
    const qsizetype target = qsizetype(m_pagesFinished) + std::max(1, pages);
    while (m_nextRow < m_rowCount) {
        placeRow(m_nextRow++, m_groupStart);
        if (m_pagesFinished >= target)
            return true;
    }
    m_currentRow = m_rowCount;
    placeBand(m_summary, BandRows{std::max(0, m_rowCount - 1), 0, m_rowCount});
    // Each section starts on a page of its own and may ask for more: newPage() prints the page
    // header and footer around whatever it draws.
    for (const PageSection *section : m_report.sections()) {
        if (m_bodyUsed)
            newPage();
        const QRectF body(m_setup.margins.left(), m_body.top, m_setup.printableWidthMm(),
                          m_body.height());
        SectionSurface surface(m_context, body, [this] { newPage(); });
        section->fill(surface);
        m_bodyUsed = true;
    }
    finishPage();
    m_finished = true;
    return false;
}

} // namespace

struct LayoutRun::Private
{
    Filler filler;
};

namespace {

std::unique_ptr<LayoutRun::Private> startFiller(const Report &report,
                                                const ProgressCallback &progress, PageSink *sink)
{
    if (!report.pipeline()) {
        throw ReportError(
            QCoreApplication::translate("report::Layout", "O relatório não tem dados ligados."));
    }
    return std::unique_ptr<LayoutRun::Private>(
        new LayoutRun::Private{Filler(report, progress, sink)});
}

} // namespace

LayoutRun::LayoutRun(const Report &report, const ProgressCallback &progress, PageSink *sink)
    : d(startFiller(report, progress, sink))
{}

LayoutRun::~LayoutRun() = default;

bool LayoutRun::layOut(int pages)
{
    return d->filler.layOut(pages);
}

std::shared_ptr<Document> LayoutRun::document() const
{
    return d->filler.document();
}

std::shared_ptr<Document> Layout::run(const Report &report, const ProgressCallback &progress,
                                      PageSink *sink)
{
    LayoutRun run(report, progress, sink);
    run.layOut(std::numeric_limits<int>::max());
    return run.document();
}

std::shared_ptr<const Document> generate(Report &report, const ProgressCallback &progress,
                                         PageSink *sink)
{
    report.runBeforePrint();
    return Layout::run(report, progress, sink);
}

} // namespace report
