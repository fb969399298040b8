/*
 * Exercises the report engine end to end. Each test builds a Report on the shared fixture page,
 * fills a MemoryPipeline with rows, and runs report::generate or Layout::run. It then checks the
 * resulting Document's pages, items and styles by text, position and kind. Rows pass from fillRows
 * through the pipeline, the bands, groups, sections and beforePrint handlers, and come out as
 * PageItem lists that helpers such as bodyTexts, memoItems and inkOf read back. Positions are page
 * millimetres: band contents sit 10 mm right of where they are placed, the body is 250 mm tall
 * from bodyTop, and fixture detail rows are 10 mm unless given another height.
 */
#include "ReportFixture.h"

#include "platform/report/fill/Layout.h"
#include "platform/report/fill/SectionSurface.h"
#include "platform/report/fill/TextMeasure_p.h"
#include "platform/report/model/Image.h"
#include "platform/report/model/Line.h"
#include "platform/report/model/PageSection.h"
#include "platform/report/model/Rectangle.h"
#include "platform/report/model/ReportError.h"
#include "platform/report/pages/PageRenderer.h"
#include "support/DocumentPages.h"

#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QtTest>

#include <memory>
#include <vector>

using namespace report;
using fixture::rowText;

namespace {

// Rows R001..R<count> with a group key and a weight.
void fillRows(MemoryPipeline &pipeline, const QList<QVariantList> &rows)
{
    // The field order fixes where each value lands. ROW_TEXT is made per row, and each caller's
    // four-value list fills KEY, INNER, W and NAME in that order, so {1, 1, 1.0, QString()}
    // completes a row.
    pipeline.setFieldNames({QStringLiteral("ROW_TEXT"), QStringLiteral("KEY"),
                            QStringLiteral("INNER"), QStringLiteral("W"), QStringLiteral("NAME")});
    // n is incremented before use, so the first row gets rowText(1), which the expectations below
    // spell as "R001".
    int n = 0;
    for (const QVariantList &values : rows)
        pipeline.addRow(QVariantList{rowText(++n)} + values);
}

// `count` rows with the same values.
void fillSameRows(MemoryPipeline &pipeline, int count, const QVariantList &values)
{
    // A count of 0 adds no rows, which the empty cases of pagination and sections rely on.
    fillRows(pipeline, QList<QVariantList>(count, values));
}

// Builds a QVariant of Double type with nothing copied into it, used as a weight W with no value.
// sumsPerScopeWithNulls expects such values to add nothing, and a scope holding only them to print
// 0,000.
QVariant null()
{
    return QVariant(QMetaType(QMetaType::Double));
}

// The texts printed between the header and the footer band of a page, in drawing order.
QStringList bodyTexts(const Page &page)
{
    QStringList texts;
    for (const PageItem &item : page.items) {
        // Only text items whose top lies in the half-open range from bodyTop up to footerTop are
        // kept. This leaves out the page header's HEAD and the footer's label and number, but
        // keeps group bands and the summary printed in the body.
        if (item.kind == PageItem::Kind::Text && item.rect.top() >= fixture::bodyTop
            && item.rect.top() < fixture::footerTop) {
            texts.append(item.text);
        }
    }
    return texts;
}

// A section that fills `pages` pages: on each the text "<name><n>" at the body's top-left, a
// rectangle over the whole body and a line across it; it notes the bodies it was given.
class PagesSection final : public PageSection
{
public:
    // pages is how many pages fill draws; with 0 the loop never runs, so nothing is drawn and no
    // page is asked for.
    PagesSection(const QString &name, int pages)
        : m_name(name)
        , m_pages(pages)
    {}

    // The body is read again after each newPage, so bodies ends with one rectangle per page drawn.
    // newPage is called only between pages, so the first page drawn is whichever the surface
    // starts on.
    void fill(SectionSurface &surface) const override
    {
        for (int page = 1; page <= m_pages; ++page) {
            if (page > 1)
                surface.newPage();
            const QRectF body = surface.body();
            bodies.append(body);
            surface.addRectangle(body, QColor(200, 200, 200), Qt::black, 0.5);
            surface.addLine(body.topLeft(), body.topRight(), Qt::black, 1);
            surface.addText(QRectF(body.left(), body.top(), 40, 4), m_name + QString::number(page),
                            QFont(QStringLiteral("Arial"), 8));
        }
    }

    // Mutable because fill is const. Entries pile up across every run and are never cleared, so
    // sections reads them after its first generate and before the next.
    mutable QList<QRectF> bodies;

private:
    const QString m_name;
    const int m_pages;
};

// 25.4 mm per inch over 72 points per inch, about 0.3528 mm per point.
constexpr double mmPerPoint = 25.4 / 72.0;

// How far below the top of its line a font puts the baseline, from the face's own metrics.
double ascentMm(const QFont &font)
{
    QRawFont face = QRawFont::fromFont(font);
    // With one pixel standing for one point, an ascent of A pixels for Arial 8 becomes A × 0.3528
    // mm on return.
    face.setPixelSize(font.pointSizeF()); // so that its measures come in points
    return face.ascent() * mmPerPoint;
}

// Where a painter puts ink on the first page within `area`, in millimetres; invalid when none.
QRectF inkOf(const Document &document, const QRectF &area)
{
    // 600 dots per inch is about 23.62 dots per millimetre; dotsPerMeter below rounds 23622.05 to
    // 23622 so the image carries that same resolution.
    constexpr double dotsPerMm = 600 / 25.4;
    // The image covers only `area`, scaled to dots, and is filled white so that anything darker
    // afterwards is ink.
    QImage image((area.size() * dotsPerMm).toSize(), QImage::Format_Grayscale8);
    const int dotsPerMeter = qRound(dotsPerMm * 1000);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Shifting by the area's top-left in dots maps that corner of the page to pixel (0, 0). render
    // then draws page index 0 at the same dots-per-millimetre scale.
    painter.translate(-area.topLeft() * dotsPerMm);
    PageRenderer::render(painter, document, 0, dotsPerMm);
    painter.end();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // A pixel counts as ink when darker than mid-grey, so faint antialiased edges at 128
            // or above are ignored. Each counted pixel widens the running union rectangle.
            if (line[x] < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    // A blank area leaves the union null and yields an invalid QRectF, which textFitsItsBox
    // rejects through ink.isValid().
    if (ink.isNull())
        return {};
    // QRect's bottomRight is inclusive, so one dot is added before scaling back. Dividing by dots
    // per millimetre and shifting by the area's corner returns page millimetres.
    return QRectF(QPointF(ink.topLeft()) / dotsPerMm,
                  QPointF(ink.bottomRight() + QPoint(1, 1)) / dotsPerMm)
        .translated(area.topLeft());
}

} // namespace

// Each private slot is a QtTest case. A slot ending in _data supplies rows for the slot of the
// same name, which reads them with QFETCH.
class tst_ReportLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagination_data();
    void pagination();
    void keepTogether_data();
    void keepTogether();
    void headingFollowsFirstInnerGroup();
    void sumsPerScopeWithNulls();
    void differsFromRowAbove_data();
    void differsFromRowAbove();
    void reprintOnNewPage_data();
    void reprintOnNewPage();
    void groupBandsReadFirstAndLastRow();
    void beforePrintChangesElements();
    void hiddenBandTakesNoRoom();
    void printDateTime();
    void textFitsItsBox_data();
    void textFitsItsBox();
    void smallerSizesComeInSteps();
    void shapesAndImages();
    void progressCountsPages();
    void failures_data();
    void failures();
    void multiLineText_data();
    void multiLineText();
    void multiLineRowMovesWhole();
    void multiLineTallerThanAPage();
    void sections_data();
    void sections();
    void sectionTextFits_data();
    void sectionTextFits();
};

void tst_ReportLayout::initTestCase()
{
    // Runs once before every other case, so whatever formats the fixture pins are in place when
    // number and date texts are compared.
    fixture::pinFormats();
}

void tst_ReportLayout::pagination_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("summaryPage");
    QTest::addColumn<double>("summaryTop");

    // Rows take 10 mm of the 250 mm body, so 25 fill a page, and the 20 mm summary starts at 27 +
    // 10 × rows on the last page. With 10 rows it starts at 127; with 23 rows at 257, ending
    // exactly at 277. With 24 rows it would need 260 mm, so it moves to page 2 at 27.
    QTest::newRow("no rows") << 0 << 1 << 1 << 27.0;
    QTest::newRow("one page") << 10 << 1 << 1 << 127.0;
    QTest::newRow("summary fits exactly") << 23 << 1 << 1 << 257.0;
    QTest::newRow("summary moves on") << 24 << 2 << 2 << 27.0;
    // 25 rows fill page 1 exactly, so the summary opens page 2. 60 rows split 25 + 25 + 10,
    // putting the summary at 127 on page 3.
    QTest::newRow("page exactly full") << 25 << 2 << 2 << 27.0;
    QTest::newRow("three pages") << 60 << 3 << 3 << 127.0;
}

void tst_ReportLayout::pagination()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(int, summaryPage);
    QFETCH(double, summaryTop);

    MemoryPipeline pipeline;
    // Every row carries the same KEY, INNER, weight and empty NAME, so nothing groups or varies
    // and only the row count drives pagination.
    fillSameRows(pipeline, rows, {1, 1, 1.0, QString()});
    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    report.summary()->setHeight(20);
    auto *summary = report.summary()->add<Label>(QStringLiteral("lblSummary"));
    summary->setGeometry(0, 0, 40, 4);
    summary->setText(QStringLiteral("SUMMARY"));
    report.setPipeline(&pipeline);

    const auto document = report::generate(report);
    QCOMPARE(document->pageCount(), pages);
    // A4 in millimetres, as set up by the fixture.
    QCOMPARE(document->paperSizeMm, QSizeF(210, 297));
    // page.number is 1-based, which is why the printed page number is looked up as
    // QString::number(page.number).
    for (const Page &page : testsupport::allPages(*document)) {
        // Header and footer on every page, the footer at the bottom, numbered from 1.
        const auto head = fixture::itemsWithText(page, QStringLiteral("HEAD"));
        QCOMPARE(head.size(), 1);
        QCOMPARE(head.first().rect.top(), 12.0);
        QCOMPARE(head.first().rect.left(), 10.0);
        const auto label = fixture::itemsWithText(page, QStringLiteral("Página:"));
        QCOMPARE(label.size(), 1);
        QCOMPARE(label.first().rect.top(), 279.0);
        const auto number = fixture::itemsWithText(page, QString::number(page.number));
        QCOMPARE(number.size(), 1);
        QCOMPARE(number.first().rect.top(), 279.0);
        QCOMPARE(int(number.first().alignment), int(Qt::AlignRight));
    }
    for (int row = 1; row <= rows; ++row) {
        // Row r lands on page (r − 1) / 25 + 1, at bodyTop plus 10 mm per earlier row on that page
        // plus the text's 1 mm offset. For example, row 27 sits on page 2 at bodyTop + 11.
        // document->page takes a 0-based index.
        QCOMPARE(fixture::pageOf(*document, rowText(row)), (row - 1) / 25 + 1);
        const auto item = fixture::itemsWithText(document->page((row - 1) / 25), rowText(row));
        QCOMPARE(item.first().rect.top(), fixture::bodyTop + ((row - 1) % 25) * 10 + 1);
    }
    QCOMPARE(fixture::pageOf(*document, QStringLiteral("SUMMARY")), summaryPage);
    const auto item = fixture::itemsWithText(document->page(summaryPage - 1),
                                             QStringLiteral("SUMMARY"));
    QCOMPARE(item.first().rect.top(), summaryTop);
}

void tst_ReportLayout::keepTogether_data()
{
    QTest::addColumn<int>("firstRows");
    QTest::addColumn<int>("secondRows");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<int>("headerPage");
    QTest::addColumn<double>("headerTop");
    QTest::addColumn<int>("firstRowPage");
    QTest::addColumn<int>("pages");

    // Group height: header 10 + 10 per row + footer 10; the body is 250.
    QTest::newRow("fits the rest") << 5 << 5 << true << 1 << 97.0 << 1 << 1;
    // With 20 A rows, A's group ends at 27 + 220 = 247 and B needs 10 + 50 + 10 = 70 mm where 30
    // remain. Kept together, B opens page 2; without keep-together its header prints at 247 and
    // its rows flow on. With 5 A rows, A takes 70 mm and B fits from 97.
    QTest::newRow("moves to a new page") << 20 << 5 << true << 2 << 27.0 << 2 << 2;
    QTest::newRow("without keep-together") << 20 << 5 << false << 1 << 247.0 << 1 << 2;
    // Three A rows end A at 77, and B's 320 mm exceeds any page, so it flows from 77 despite
    // keep-together. With 23 B rows, B needs exactly 250 mm, one full body, so it moves whole to
    // page 2.
    QTest::newRow("taller than a page flows") << 3 << 30 << true << 1 << 77.0 << 1 << 2;
    QTest::newRow("exactly one page") << 20 << 23 << true << 2 << 27.0 << 2 << 2;
    // A heading never stays alone at the bottom of a page, kept together or not.
    QTest::newRow("heading not left alone") << 22 << 30 << true << 2 << 27.0 << 2 << 3;
    // A's 22 rows end at 27 + 240 = 267, which leaves room for B's 10 mm header but not its first
    // row, so the header goes to page 2 either way. Page 2 then holds the header and 24 rows, and
    // page 3 the last 6 rows and the footer.
    QTest::newRow("heading not left alone, flowing") << 22 << 30 << false << 2 << 27.0 << 2 << 3;
}

void tst_ReportLayout::keepTogether()
{
    QFETCH(int, firstRows);
    QFETCH(int, secondRows);
    QFETCH(bool, keep);
    QFETCH(int, headerPage);
    QFETCH(double, headerTop);
    QFETCH(int, firstRowPage);
    QFETCH(int, pages);

    MemoryPipeline pipeline;
    QList<QVariantList> values;
    for (int i = 0; i < firstRows; ++i)
        values.append({QStringLiteral("A"), 1, 1.0, QString()});
    for (int i = 0; i < secondRows; ++i)
        values.append({QStringLiteral("B"), 1, 1.0, QString()});
    fillRows(pipeline, values);

    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    Group *group = report.addGroup(QStringLiteral("KEY"));
    group->setKeepTogether(keep);
    group->header()->setHeight(10);
    auto *key = group->header()->add<DataText>(QStringLiteral("txtKey"));
    key->setGeometry(0, 0, 40, 4);
    key->setField(QStringLiteral("KEY"));
    group->footer()->setHeight(10);
    report.setPipeline(&pipeline);

    const auto document = report::generate(report);
    QCOMPARE(document->pageCount(), pages);
    QCOMPARE(fixture::pageOf(*document, QStringLiteral("A")), 1);
    // pageOf gives the 1-based page where a text is found, and the B header's top is then read on
    // that page.
    QCOMPARE(fixture::pageOf(*document, QStringLiteral("B")), headerPage);
    const auto header = fixture::itemsWithText(document->page(headerPage - 1), QStringLiteral("B"));
    QCOMPARE(header.first().rect.top(), headerTop);
    QCOMPARE(fixture::pageOf(*document, rowText(firstRows + 1)), firstRowPage);
    QCOMPARE(fixture::pageOf(*document, rowText(firstRows + secondRows)), pages);
}

void tst_ReportLayout::headingFollowsFirstInnerGroup()
{
    // A: one inner group of 20 lines, ending at 247 mm. B: six inner groups of 5 lines, too tall
    // for a page, so B flows; but its heading goes with its first inner group, kept together,
    // which does not fit below 247 mm.
    MemoryPipeline pipeline;
    QList<QVariantList> rows;
    for (int i = 0; i < 20; ++i)
        rows.append({QStringLiteral("A"), 1, 1.0, QString()});
    for (int inner = 0; inner < 6; ++inner) {
        // Each B inner group gets its own INNER value from 10 to 15, so the six break apart while
        // KEY stays B; A's rows all share INNER 1.
        for (int i = 0; i < 5; ++i)
            rows.append({QStringLiteral("B"), 10 + inner, 1.0, QString()});
    }
    fillRows(pipeline, rows);
    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    Group *outer = report.addGroup(QStringLiteral("KEY"));
    outer->header()->setHeight(10);
    auto *key = outer->header()->add<DataText>(QStringLiteral("txtKey"));
    key->setGeometry(0, 0, 40, 4);
    key->setField(QStringLiteral("KEY"));
    // Only the inner group keeps together and has a 10 mm footer, so each B inner group needs 5 ×
    // 10 + 10 = 60 mm. The heading with the first of them needs 70 mm against the 30 left on page
    // 1.
    Group *inner = report.addGroup(QStringLiteral("INNER"));
    inner->setKeepTogether(true);
    inner->footer()->setHeight(10);
    report.setPipeline(&pipeline);

    const auto document = report::generate(report);
    QCOMPARE(fixture::pageOf(*document, rowText(20)), 1);
    QCOMPARE(fixture::pageOf(*document, QStringLiteral("B")), 2);
    QCOMPARE(fixture::itemsWithText(document->page(1), QStringLiteral("B")).first().rect.top(),
             fixture::bodyTop);
    QCOMPARE(fixture::pageOf(*document, rowText(21)), 2);
    // Page 2 holds the heading and four inner groups of 60 mm; the last two go to page 3.
    QCOMPARE(fixture::pageOf(*document, rowText(40)), 2);
    QCOMPARE(fixture::pageOf(*document, rowText(41)), 3);
    QCOMPARE(document->pageCount(), 3);
}

void tst_ReportLayout::sumsPerScopeWithNulls()
{
    // KEY is the outer group, INNER the inner one; INNER 6 runs on across the outer break
    // and still closes there.
    MemoryPipeline pipeline;
    // INNER 5 sums rows 1 and 2 to 1.5, with the null adding nothing. INNER 6 closes at the KEY
    // break after row 3 with 2.25, so T1 for KEY 1 is 3.75. Under KEY 2, INNER 6 starts again and
    // sums 10, INNER 7 holds only a null and prints 0,000, T1 is 10, and TT totals 13.75.
    fillRows(pipeline, {
                           {1, 5, 1.5, QString()},
                           {1, 5, null(), QString()},
                           {1, 6, 2.25, QString()},
                           {2, 6, 10.0, QString()},
                           {2, 6, null(), QString()},
                           {2, 7, null(), QString()},
                       });
    Report report;
    fixture::setUpPage(report);
    // Detail rows are 5 mm here, so 6 rows plus 7 total bands of 5 mm take 65 mm, all on page 1.
    fixture::addDetail(report, 5);
    const QString weight = QStringLiteral("#,0.000;-#,0.000");
    // Each total band is 5 mm with its caption at the left and the sum of W at 100 mm,
    // right-aligned in the weight format. The captions T1, T2 and TT let the expected list show
    // which scope printed each figure.
    const auto addTotal = [&](Band *band, const QString &caption) {
        band->setHeight(5);
        auto *label = band->add<Label>(QStringLiteral("lbl") + caption);
        label->setGeometry(0, 0, 20, 4);
        label->setText(caption);
        auto *sum = band->add<SumText>(QStringLiteral("sum") + caption);
        sum->setGeometry(100, 0, 30, 4);
        sum->setField(QStringLiteral("W"));
        sum->setDisplayFormat(weight);
        sum->setAlignment(Qt::AlignRight);
    };
    // A group footer's SumText totals that group's rows, and the summary's totals every row.
    addTotal(report.addGroup(QStringLiteral("KEY"))->footer(), QStringLiteral("T1"));
    addTotal(report.addGroup(QStringLiteral("INNER"))->footer(), QStringLiteral("T2"));
    addTotal(report.summary(), QStringLiteral("TT"));
    report.setPipeline(&pipeline);

    const auto document = report::generate(report);
    QCOMPARE(document->pageCount(), 1);
    const QStringList expected{
        "R001", "R002", "T2",     "1,500", "R003", "T2",    "2,250", "T1",     "3,750", "R004",
        "R005", "T2",   "10,000", "R006",  "T2",   "0,000", "T1",    "10,000", "TT",    "13,750",
    };
    // bodyTexts keeps drawing order, so the list checks both the figures and that the inner footer
    // prints before the outer one at a shared break.
    QCOMPARE(bodyTexts(document->page(0)), expected);
}

void tst_ReportLayout::differsFromRowAbove_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("printed");

    // With suppression on, a value equal to the row above prints empty. A value that differs
    // prints even if it appeared earlier, as the final "a" of the texts row shows.
    QTest::newRow("runs") << QVariantList{5, 5, 6, 6, 6, 7}
                          << QStringList{"5", "", "6", "", "", "7"};
    // Nulls print nothing, and the 0 after a null still prints "0", so a null and zero are not
    // taken as equal.
    QTest::newRow("nulls") << QVariantList{QVariant(), QVariant(), 3, QVariant(), 0}
                           << QStringList{"", "", "3", "", "0"};
    QTest::newRow("texts") << QVariantList{"a", "a", "b", "a"} << QStringList{"a", "", "b", "a"};
}

void tst_ReportLayout::differsFromRowAbove()
{
    QFETCH(QVariantList, values);
    QFETCH(QStringList, printed);

    MemoryPipeline pipeline;
    QList<QVariantList> rows;
    for (const QVariant &value : values)
        rows.append({1, value, 1.0, QString()});
    fillRows(pipeline, rows);
    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    auto *op = report.detail()->add<DataText>(QStringLiteral("txtOp"));
    op->setGeometry(50, 1, 20, 4);
    op->setField(QStringLiteral("INNER"));
    op->setSuppressRepeatedValues(true);
    report.setPipeline(&pipeline);

    const auto document = report::generate(report);
    const Page page = document->page(0);
    for (int row = 0; row < values.size(); ++row) {
        QString text;
        for (const PageItem &item : page.items) {
            // The operand's box is at 50 + 10 = 60 and 1 mm into each 10 mm row. When no item
            // matches, text stays empty, so an empty expected string accepts either no item or an
            // empty one.
            if (item.rect.left() == 60.0 && item.rect.top() == fixture::bodyTop + row * 10 + 1)
                text = item.text;
        }
        QCOMPARE(text, printed.at(row));
    }
}

void tst_ReportLayout::reprintOnNewPage_data()
{
    QTest::addColumn<bool>("reprint");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("once") << false << QList<int>{1};
    QTest::newRow("again on each page") << true << QList<int>{1, 2};
}

void tst_ReportLayout::reprintOnNewPage()
{
    QFETCH(bool, reprint);
    QFETCH(QList<int>, pages);

    MemoryPipeline pipeline;
    // 30 rows of INNER 9 put 25 rows on page 1 and 5 on page 2. Suppression prints 9 once at the
    // top of page 1, and reprint asks for it again at the top of page 2.
    fillSameRows(pipeline, 30, {1, 9, 1.0, QString()});
    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    auto *op = report.detail()->add<DataText>(QStringLiteral("txtOp"));
    op->setGeometry(50, 1, 20, 4);
    op->setField(QStringLiteral("INNER"));
    op->setSuppressRepeatedValues(true);
    op->setReprintOnNewPage(reprint);
    report.setPipeline(&pipeline);

    const auto document = report::generate(report);
    QList<int> found;
    for (const Page &page : testsupport::allPages(*document)) {
        for (const PageItem &item : fixture::itemsWithText(page, QStringLiteral("9"))) {
            // Every "9" found must sit on the first row of its page, bodyTop + 1, so no repeated
            // value reaches a later row.
            QCOMPARE(item.rect.top(), fixture::bodyTop + 1);
            found.append(page.number);
        }
    }
    QCOMPARE(found, pages);
}

void tst_ReportLayout::groupBandsReadFirstAndLastRow()
{
    MemoryPipeline pipeline;
    fillRows(pipeline, {
                           {"A", 1, 1.0, "a1"},
                           {"A", 1, 1.0, "a2"},
                           {"B", 1, 1.0, "b1"},
                       });
    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    Group *group = report.addGroup(QStringLiteral("KEY"));
    const auto addName = [](Band *band, const QString &caption) {
        band->setHeight(5);
        auto *label = band->add<Label>(QStringLiteral("lbl") + caption);
        label->setGeometry(0, 0, 20, 4);
        label->setText(caption);
        auto *name = band->add<DataText>(QStringLiteral("txt") + caption);
        name->setGeometry(30, 0, 20, 4);
        name->setField(QStringLiteral("NAME"));
    };
    addName(group->header(), QStringLiteral("GH"));
    addName(group->footer(), QStringLiteral("GF"));
    addName(report.summary(), QStringLiteral("S"));
    report.setPipeline(&pipeline);

    const auto document = report::generate(report);
    // A group header reads the first row of its group (a1) and the footer the last (a2). The
    // summary reads the last row of all (b1), and B's header follows A's footer directly in the
    // body.
    const QStringList expected{"GH", "a1",   "R001", "R002", "GF", "a2", "GH",
                               "b1", "R003", "GF",   "b1",   "S",  "b1"};
    QCOMPARE(bodyTexts(document->page(0)), expected);
}

void tst_ReportLayout::beforePrintChangesElements()
{
    MemoryPipeline pipeline;
    fillRows(pipeline, {{1, 1, 1.0, "x"}, {1, 1, 1.0, "y"}});
    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    auto *hidden = report.detail()->add<DataText>(QStringLiteral("txtName"));
    hidden->setGeometry(100, 1, 20, 4);
    hidden->setField(QStringLiteral("NAME"));
    report.setPipeline(&pipeline);

    int calls = 0;
    // The handler runs once per generate, and its changes show in that same run. It renames the
    // title, hides txtName so "x" never prints, and moves txtRow to 50 mm, which lands at 60 on
    // the page.
    connect(&report, &Report::beforePrint, this, [&] {
        ++calls;
        report.find<Label>(QStringLiteral("lblTitle"))
            ->setText(QStringLiteral("Título %1").arg(calls));
        report.findElement(QStringLiteral("txtName"))->setVisible(false);
        report.findElement(QStringLiteral("txtRow"))->setLeft(50);
    });

    auto document = report::generate(report);
    QCOMPARE(calls, 1);
    const Page page = document->page(0);
    QCOMPARE(fixture::itemsWithText(page, QStringLiteral("Título 1")).size(), 1);
    QVERIFY(fixture::itemsWithText(page, QStringLiteral("x")).isEmpty());
    QCOMPARE(fixture::itemsWithText(page, rowText(1)).first().rect.left(), 60.0);

    // A second generate emits beforePrint again, so the counter reaches 2 and the title shows the
    // new count.
    document = report::generate(report);
    QCOMPARE(calls, 2);
    QCOMPARE(fixture::itemsWithText(document->page(0), QStringLiteral("Título 2")).size(), 1);
}

void tst_ReportLayout::hiddenBandTakesNoRoom()
{
    MemoryPipeline pipeline;
    fillRows(pipeline, {{"A", 1, 1.0, ""}, {"B", 1, 1.0, ""}});
    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    Group *group = report.addGroup(QStringLiteral("KEY"));
    group->footer()->setHeight(30);
    auto *caption = group->footer()->add<Label>(QStringLiteral("lblFooter"));
    caption->setGeometry(0, 0, 20, 4);
    caption->setText(QStringLiteral("GF"));
    report.setPipeline(&pipeline);
    // Hiding the footer in beforePrint also frees its 30 mm. pageOf reports 0 for a text found on
    // no page, and row 2 follows row 1 at bodyTop + 10 + 1 rather than 30 mm lower.
    connect(&report, &Report::beforePrint, this, [group] { group->footer()->setVisible(false); });

    const auto document = report::generate(report);
    QCOMPARE(fixture::pageOf(*document, QStringLiteral("GF")), 0);
    QCOMPARE(fixture::itemsWithText(document->page(0), rowText(2)).first().rect.top(),
             fixture::bodyTop + 10 + 1);
}

void tst_ReportLayout::printDateTime()
{
    MemoryPipeline pipeline;
    fillSameRows(pipeline, 30, {1, 1, 1.0, QString()});
    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    auto *moment = report.footer()->add<SystemText>(QStringLiteral("sysDate"),
                                                    SystemText::Variable::PrintDateTime);
    moment->setGeometry(100, 2, 30, 4);
    // A fixed print moment makes the output repeatable. The expected text shows it only to the
    // minute, so the 59 seconds neither print nor round the minute up.
    report.setPrintDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 59)));
    report.setPipeline(&pipeline);

    const auto document = report::generate(report);
    QCOMPARE(document->pageCount(), 2);
    for (const Page &page : testsupport::allPages(*document))
        QCOMPARE(fixture::itemsWithText(page, QStringLiteral("04/03/2026 05:06")).size(), 1);
}

void tst_ReportLayout::textFitsItsBox_data()
{
    // "-123.456.789.012,345" takes 27.5 mm in Arial 8, 0.83 mm
    // less for each quarter point smaller, and 20.7 mm in Arial 6.
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<bool>("overflows");
    const int left = Qt::AlignLeft;
    const int right = Qt::AlignRight;
    const int centre = Qt::AlignHCenter;
    // At 27.5 mm for 8 pt and 0.83 mm less per quarter point, a 24.6 mm box first fits at 7 pt
    // (27.5 − 4 × 0.83 = 24.18). 22.8 mm takes six steps to 6.5 pt (22.52), and 21.1 mm still fits
    // at the 6 pt floor (20.7).
    QTest::newRow("fits") << right << 30.0 << 8.0 << false;
    QTest::newRow("just fits") << left << 27.6 << 8.0 << false;
    QTest::newRow("smaller, right") << right << 24.6 << 7.0 << false;
    QTest::newRow("smaller, left") << left << 22.8 << 6.5 << false;
    QTest::newRow("smaller, centred") << centre << 26.3 << 7.5 << false;
    QTest::newRow("down to the floor") << right << 21.1 << 6.0 << false;
    // Below 20.7 mm even 6 pt is too wide, so the text stays at 6 pt and runs past its box on the
    // side or sides away from its alignment.
    QTest::newRow("past the box, right") << right << 19.8 << 6.0 << true;
    QTest::newRow("past the box, left") << left << 16.7 << 6.0 << true;
    QTest::newRow("past the box, centred") << centre << 12.2 << 6.0 << true;
}

// A text too wide for its box keeps every character: it is set smaller, on the baseline of its
// full size and against its alignment edge, and below 6 pt it runs past its box instead.
void tst_ReportLayout::textFitsItsBox()
{
    QFETCH(int, alignment);
    QFETCH(double, width);
    QFETCH(double, pointSize);
    QFETCH(bool, overflows);
    const QString figure = QStringLiteral("-123.456.789.012,345");
    MemoryPipeline pipeline;
    fillRows(pipeline, {{1, 1, 1.0, figure}});
    Report report;
    fixture::setUpPage(report);
    report.detail()->setHeight(10);
    auto *text = report.detail()->add<DataText>(QStringLiteral("txtFigure"));
    // The box is 4 mm tall at 2 mm into a 10 mm detail band; on the page it starts 60 mm across
    // and at bodyTop + 2.
    text->setGeometry(50, 2, width, 4);
    text->setField(QStringLiteral("NAME"));
    text->setAlignment(Qt::Alignment(alignment));
    report.setPipeline(&pipeline);

    const auto document = report::generate(report);
    const QList<PageItem> items = fixture::itemsWithText(document->page(0), figure);
    QCOMPARE(items.size(), 1);
    const PageItem &item = items.first();
    const QRectF box(60, fixture::bodyTop + 2, width, 4);
    // The item keeps the full box whatever size its text is set at; only its style and dropMm
    // change.
    QCOMPARE(item.rect, box);
    QCOMPARE(int(item.alignment), alignment);
    // Items share styles, so item.index points into document->styles for this item's font.
    const QFont font = document->styles.at(item.index).font;
    QCOMPARE(font.pointSizeF(), pointSize);
    QCOMPARE(font.family(), QStringLiteral("Arial"));

    // The baseline a device puts it on is that of Arial 8.
    const QFont fullFont = document->styles.at(0).font;
    QCOMPARE(fullFont.pointSizeF(), 8.0);
    const double fullBaseline = box.top() + ascentMm(fullFont);
    // dropMm lowers the smaller text so that its baseline (box top + drop + its own ascent) meets
    // the full size's baseline within 0.01 mm.
    QCOMPARE_LT(qAbs(item.rect.top() + item.dropMm + ascentMm(font) - fullBaseline), 0.01);

    // Drawn, it lines up with its alignment edge and spills over only on the other side(s).
    const QRectF ink = inkOf(*document, box.adjusted(-15, -3, 15, 3));
    QVERIFY(ink.isValid());
    constexpr double edge = 0.25; // glyphs' side bearings and a dot of rendering
    if (alignment == Qt::AlignRight)
        QCOMPARE_LT(qAbs(ink.right() - box.right()), edge);
    else if (alignment == Qt::AlignLeft)
        QCOMPARE_LT(qAbs(ink.left() - box.left()), edge);
    else
        QCOMPARE_LT(qAbs(ink.center().x() - box.center().x()), edge);
    // Spill is judged beyond the same tolerance. A right-aligned text may pass only the left edge,
    // a left-aligned one only the right, and a centred one both, and none at all unless the row
    // expects overflow.
    const bool pastLeft = ink.left() < box.left() - edge;
    const bool pastRight = ink.right() > box.right() + edge;
    QCOMPARE(pastLeft, overflows && alignment != Qt::AlignLeft);
    QCOMPARE(pastRight, overflows && alignment != Qt::AlignRight);
}

// However many texts are set smaller, they share a few sizes a quarter point apart.
void tst_ReportLayout::smallerSizesComeInSteps()
{
    MemoryPipeline pipeline;
    QStringList names;
    QList<QVariantList> rows;
    // Names start at 10 digits and each grows by one digit, so the 200 names run from 10 to 209
    // characters, most far too wide for a 30 mm box.
    for (QString name = QStringLiteral("0123456789"); names.size() < 200;
         name += QString::number(names.size() % 10)) {
        names.append(name);
        rows.append({1, 1, 1.0, name});
    }
    fillRows(pipeline, rows);
    Report report;
    fixture::setUpPage(report);
    // A 1 mm band and box keep all 200 rows on one page: 200 mm of the 250 mm body.
    report.detail()->setHeight(1);
    auto *text = report.detail()->add<DataText>(QStringLiteral("txtName"));
    text->setGeometry(0, 0, 30, 1);
    text->setField(QStringLiteral("NAME"));
    report.setPipeline(&pipeline);

    const auto document = report::generate(report);
    QCOMPARE(document->pageCount(), 1);
    QCOMPARE(bodyTexts(document->page(0)), names);
    // Sizes run in quarter points from 6 to 8, which is 24 to 32 quarters. That allows nine sizes
    // at most, and so nine styles however many texts shrink.
    QCOMPARE_LE(document->styles.size(), 9);
    for (const TextStyle &style : document->styles) {
        const double quarters = style.font.pointSizeF() * 4;
        QCOMPARE(quarters, std::round(quarters));
        QCOMPARE_GE(quarters, 24.0);
        QCOMPARE_LE(quarters, 32.0);
    }
}

void tst_ReportLayout::shapesAndImages()
{
    MemoryPipeline pipeline;
    fillSameRows(pipeline, 30, {1, 1, 1.0, QString()});
    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    // Header elements are offset by the 10 mm margins. The line at y 16 lands at 26, the rectangle
    // at (150, 10) at (160, 20) and the picture at (1.6, 1.3) at (11.6, 11.3).
    auto *line = report.header()->add<Line>(QStringLiteral("lnTop"));
    line->setGeometry(0, 16, 190, 0);
    line->setPenWidth(1.5);
    auto *box = report.header()->add<Rectangle>(QStringLiteral("shpBox"));
    box->setGeometry(150, 10, 40, 5);
    box->setFillColour(QColor(215, 215, 215));
    QImage logo(40, 16, QImage::Format_RGB32);
    logo.fill(Qt::red);
    auto *image = report.header()->add<Image>(QStringLiteral("imgLogo"));
    image->setGeometry(1.6, 1.3, 41, 16.1);
    image->setPicture(logo);
    // An Image with geometry but no picture; it must add neither a page item nor an entry to
    // document->images.
    report.header()->add<Image>(QStringLiteral("imgEmpty"))->setGeometry(0, 0, 5, 5);
    report.setPipeline(&pipeline);

    const auto document = report::generate(report);
    QCOMPARE(document->pageCount(), 2);
    // One copy of the picture, however many pages show it; an empty picture is not drawn.
    QCOMPARE(document->images.size(), 1);
    for (const Page &page : testsupport::allPages(*document)) {
        int lines = 0, rects = 0, images = 0;
        for (const PageItem &item : page.items) {
            if (item.kind == PageItem::Kind::Line) {
                ++lines;
                QCOMPARE(item.from(), QPointF(10, 26));
                QCOMPARE(item.to(), QPointF(200, 26));
                QCOMPARE(item.penWidth, 1.5f);
            } else if (item.kind == PageItem::Kind::Rect) {
                ++rects;
                QCOMPARE(item.rect, QRectF(160, 20, 40, 5));
                QCOMPARE(item.colour, qRgb(215, 215, 215));
            } else if (item.kind == PageItem::Kind::Image) {
                ++images;
                // Index 0 is the only entry in document->images: the red logo that both pages
                // point to.
                QCOMPARE(item.index, 0);
                QCOMPARE(item.rect, QRectF(11.6, 11.3, 41, 16.1));
            }
        }
        QCOMPARE(lines, 1);
        QCOMPARE(rects, 1);
        QCOMPARE(images, 1);
    }
}

void tst_ReportLayout::progressCountsPages()
{
    MemoryPipeline pipeline;
    fillSameRows(pipeline, 60, {1, 1, 1.0, QString()});
    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    report.setPipeline(&pipeline);
    QList<int> seen;
    // The callback is called with the page count reached, once per page here: 60 rows at 25 per
    // page give 1, 2 and 3.
    const auto document = report::generate(report, [&seen](int pages) { seen.append(pages); });
    QCOMPARE(seen, (QList<int>{1, 2, 3}));
}

void tst_ReportLayout::failures_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("withPipeline");
    QTest::newRow("unknown field") << QStringLiteral("NOPE") << true;
    // An unknown field in txtRow and a report with no pipeline must each make generate throw
    // ReportError.
    QTest::newRow("no pipeline") << QStringLiteral("ROW_TEXT") << false;
}

void tst_ReportLayout::failures()
{
    QFETCH(QString, field);
    QFETCH(bool, withPipeline);
    MemoryPipeline pipeline;
    fillRows(pipeline, {{1, 1, 1.0, QString()}});
    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    report.find<DataText>(QStringLiteral("txtRow"))->setField(field);
    if (withPipeline)
        report.setPipeline(&pipeline);
    int calls = 0;
    connect(&report, &Report::beforePrint, this, [&calls] { ++calls; });
    QVERIFY_THROWS_EXCEPTION(ReportError, report::generate(report));
    // beforePrint is emitted only once a pipeline is set. With one, the handler still runs before
    // the unknown field fails the run, so the count is 1.
    QCOMPARE(calls, withPipeline ? 1 : 0);
}

namespace {

// A detail band 5 mm high: the row's text, and beside it a multi-line memo 40 mm wide.
constexpr double memoLeft = 50;
// Memo lines land 60 mm across the page. The 4 mm box starts 1 mm into a 5 mm row, so the band
// grows only when the lines need more than 4 mm.
constexpr double memoWidth = 40;
constexpr double memoBoxHeight = 4;

void setUpMemoReport(Report &report, MemoryPipeline &pipeline, const QStringList &memos)
{
    fixture::setUpPage(report);
    fixture::addDetail(report, 5);
    auto *memo = report.detail()->add<DataText>(QStringLiteral("txtMemo"));
    memo->setGeometry(memoLeft, 1, memoWidth, memoBoxHeight);
    memo->setField(QStringLiteral("NAME"));
    memo->setMultiLine(true);
    QList<QVariantList> rows;
    // Each memo goes in NAME and the other columns are blank, so no group or sum takes part.
    for (const QString &text : memos)
        rows.append({QString(), QString(), 0.0, text});
    fillRows(pipeline, rows);
    report.setPipeline(&pipeline);
}

QList<PageItem> memoItems(const Page &page)
{
    QList<PageItem> items;
    for (const PageItem &item : page.items) {
        // Memo lines are the only text items starting 60 mm across; qFuzzyCompare avoids exact
        // equality on the sum 10 + 50.
        if (item.kind == PageItem::Kind::Text && qFuzzyCompare(item.rect.left(), 10 + memoLeft))
            items.append(item);
    }
    return items;
}

} // namespace

void tst_ReportLayout::multiLineText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines"); // empty: checked by the properties below
    QTest::addColumn<QList<int>>("lineIndexes");
    // joiner is what must go between printed lines to rebuild the source: a blank where breaks
    // fall at spaces, nothing where one long word is cut.
    QTest::addColumn<QString>("joiner");

    QStringList words;
    for (int i = 1; i <= 40; ++i)
        words.append(QStringLiteral("palavra%1").arg(i));

    QTest::newRow("fits one line") << "curta" << QStringList{"curta"} << QList<int>{0} << " ";
    QTest::newRow("nothing") << "" << QStringList() << QList<int>() << " ";
    // The text's own line ends are kept; an empty line takes its room; trailing ones none.
    QTest::newRow("own line ends")
        << "um\r\ndois\n\ntres\n"
        << QStringList{"um", "dois", "tres"} << QList<int>{0, 1, 3} << " ";
    // Forty words of about eleven letters cannot fit 40 mm on one line, so the expected lines are
    // left empty and the properties checked instead.
    QTest::newRow("long text breaks at blanks")
        << words.join(QLatin1Char(' ')) << QStringList() << QList<int>() << " ";
    // A word wider than the box goes over several lines without losing a letter.
    QTest::newRow("word wider than the box")
        << QString(60, QLatin1Char('W')) << QStringList() << QList<int>() << "";
}

void tst_ReportLayout::multiLineText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, lineIndexes);
    QFETCH(QString, joiner);

    Report report;
    MemoryPipeline pipeline;
    setUpMemoReport(report, pipeline, {text, QStringLiteral("seguinte")});
    // Layout::run is called directly rather than report::generate, and its document is checked the
    // same way.
    const auto document = Layout::run(report);
    QCOMPARE(document->pageCount(), 1);
    const Page page = document->page(0);

    QList<PageItem> items = memoItems(page);
    QVERIFY(!items.isEmpty());
    // The second row's memo is the last item.
    QCOMPARE(items.takeLast().text, QStringLiteral("seguinte"));
    QStringList printed;
    for (const PageItem &item : items)
        printed.append(item.text);

    const TextMeasure measure(QFont(QStringLiteral("Arial"), 8));
    // The test expects the memo in Arial 8 and steps its lines by that font's line height.
    const double lineHeight = measure.lineHeightMm();
    const double firstTop = fixture::bodyTop + 1;
    int lineCount = 0;
    if (!lines.isEmpty()) {
        QCOMPARE(printed, lines);
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(items.at(i).rect.top(), firstTop + lineIndexes.at(i) * lineHeight);
        // For "um\r\ndois\n\ntres\n", CRLF and LF both end a line, and the empty line holds index
        // 2, putting "tres" on index 3. The final line end adds nothing, so lineCount is 4.
        lineCount = lineIndexes.isEmpty() ? 0 : lineIndexes.last() + 1;
    } else if (!text.isEmpty()) {
        QVERIFY(printed.size() > 2);
        // Joining the printed lines with joiner must give back the source exactly. A break
        // therefore drops only the one space it falls on, and the 60-letter word loses no letter.
        QCOMPARE(printed.join(joiner), text);
        for (int i = 0; i < items.size(); ++i) {
            QVERIFY2(measure.widthMm(items.at(i).text) <= memoWidth, qPrintable(items.at(i).text));
            QCOMPARE(items.at(i).rect.top(), firstTop + i * lineHeight);
            QCOMPARE(items.at(i).rect.width(), memoWidth);
        }
        lineCount = int(items.size());
    }
    // The band grew by what the lines need beyond the memo's own box, and the next row
    // follows right under it.
    const double growth = std::max(0.0, lineCount * lineHeight - memoBoxHeight);
    const QList<PageItem> second = fixture::itemsWithText(page, rowText(2));
    QCOMPARE(second.size(), 1);
    // The second row's text sits 1 mm into its band, which starts 5 mm plus growth below bodyTop.
    QCOMPARE(second.first().rect.top(), fixture::bodyTop + 5 + growth + 1);
}

void tst_ReportLayout::multiLineRowMovesWhole()
{
    // 49 rows of 5 mm leave 5 mm of the 250 mm body: a memo of three lines does not fit there
    // and goes whole to the next page.
    QStringList memos(49, QStringLiteral("x"));
    memos.append(QStringLiteral("um\ndois\ntres"));
    Report report;
    MemoryPipeline pipeline;
    setUpMemoReport(report, pipeline, memos);
    const auto document = Layout::run(report);
    QCOMPARE(document->pageCount(), 2);
    QCOMPARE(fixture::pageOf(*document, rowText(49)), 1);
    QCOMPARE(fixture::pageOf(*document, rowText(50)), 2);
    QStringList secondPage;
    for (const PageItem &item : memoItems(document->page(1)))
        secondPage.append(item.text);
    QCOMPARE(secondPage, (QStringList{"um", "dois", "tres"}));
    // Row 50 opens page 2 with its text at bodyTop + 1, and all three memo lines go with it.
    QCOMPARE(fixture::itemsWithText(document->page(1), rowText(50)).first().rect.top(),
             fixture::bodyTop + 1);
}

void tst_ReportLayout::multiLineTallerThanAPage()
{
    // 120 lines of about 3.3 mm need more than the 250 mm body: they go on over the next page,
    // each line inside a body, none lost, and the next row follows the last of them.
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines.append(QStringLiteral("linha %1").arg(i));
    Report report;
    MemoryPipeline pipeline;
    setUpMemoReport(report, pipeline,
                    {QStringLiteral("x"), lines.join(QLatin1Char('\n')), QStringLiteral("depois")});
    const auto document = Layout::run(report);
    // Row 1 takes page 1; the 120 lines start on page 2 and continue onto page 3, where row 3
    // follows.
    QCOMPARE(document->pageCount(), 3);
    // The tall row starts on a page of its own.
    QCOMPARE(fixture::pageOf(*document, rowText(2)), 2);
    QStringList printed;
    for (const Page &page : testsupport::allPages(*document)) {
        for (const PageItem &item : memoItems(page)) {
            printed.append(item.text);
            // Each line must lie between bodyTop and footerTop; the 1e-6 allows for rounding in
            // summed line positions.
            QVERIFY(item.rect.top() >= fixture::bodyTop);
            QVERIFY(item.rect.bottom() <= fixture::footerTop + 1e-6);
        }
    }
    QCOMPARE(printed, QStringList{"x"} + lines + QStringList{"depois"});
    QCOMPARE(fixture::pageOf(*document, rowText(3)), 3);
    const QList<PageItem> lastLine = fixture::itemsWithText(document->page(2),
                                                            QStringLiteral("linha 120"));
    QCOMPARE(lastLine.size(), 1);
    // Row 3's text sits 1 mm, its offset within the band, below the bottom of the memo's last
    // line.
    QCOMPARE(fixture::itemsWithText(document->page(2), rowText(3)).first().rect.top(),
             lastLine.first().rect.bottom() + 1);
}

void tst_ReportLayout::sections_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("summaryHeight");
    QTest::addColumn<QList<int>>("sectionPages"); // per section, the pages it asks for
    QTest::addColumn<QList<int>>("firstPages");   // per section, the page it starts on
    QTest::addColumn<int>("pageCount");

    QTest::newRow("after one page of rows") << 10 << 20.0 << QList<int>{1} << QList<int>{2} << 2;
    QTest::newRow("over three pages") << 10 << 20.0 << QList<int>{3} << QList<int>{2} << 4;
    // 25 rows fill page 1 exactly and the summary has no height, so the section starts on page 2
    // with no blank page between.
    QTest::newRow("after a page exactly full") << 25 << 0.0 << QList<int>{2} << QList<int>{2} << 3;
    // With no rows and no summary height, page 1's body is empty, and the section uses it instead
    // of asking for a new page.
    QTest::newRow("an empty body is used") << 0 << 0.0 << QList<int>{2} << QList<int>{1} << 2;
    QTest::newRow("after the summary alone") << 0 << 20.0 << QList<int>{1} << QList<int>{2} << 2;
    // 30 rows put 25 on page 1 and 5 on page 2 with the summary. Section 0 then takes pages 3 and
    // 4, and section 1 page 5.
    QTest::newRow("each on its own pages")
        << 30 << 20.0 << QList<int>{2, 1} << QList<int>{3, 5} << 5;
}

// Sections run after the summary, each from a page of its own, and every page they ask for has
// the page header and footer (with its number) and the body between them to draw on.
void tst_ReportLayout::sections()
{
    QFETCH(int, rows);
    QFETCH(double, summaryHeight);
    QFETCH(QList<int>, sectionPages);
    QFETCH(QList<int>, firstPages);
    QFETCH(int, pageCount);

    MemoryPipeline pipeline;
    fillSameRows(pipeline, rows, {1, 1, 1.0, QString()});
    Report report;
    fixture::setUpPage(report);
    fixture::addDetail(report);
    report.summary()->setHeight(summaryHeight);
    auto *summary = report.summary()->add<Label>(QStringLiteral("lblSummary"));
    summary->setGeometry(0, 0, 40, 4);
    summary->setText(QStringLiteral("SUMMARY"));
    report.setPipeline(&pipeline);
    // A run without sections is kept to compare against once they are cleared.
    const auto without = report::generate(report);
    // The test holds each section in a unique_ptr and hands the report a plain pointer, so the
    // objects must outlive every generate below. Their bodies are read after the first run.
    std::vector<std::unique_ptr<PagesSection>> sections;
    for (int index = 0; index < sectionPages.size(); ++index) {
        // Names such as "S0." make each page's text "S0.1", "S0.2" and so on, unique per section
        // and page.
        sections.push_back(std::make_unique<PagesSection>(QStringLiteral("S%1.").arg(index),
                                                          sectionPages.at(index)));
        report.addSection(sections.back().get());
    }

    const auto document = report::generate(report);
    QCOMPARE(document->pageCount(), pageCount);
    for (const Page &page : testsupport::allPages(*document)) {
        QCOMPARE(fixture::itemsWithText(page, QStringLiteral("HEAD")).size(), 1);
        const auto number = fixture::itemsWithText(page, QString::number(page.number));
        QCOMPARE(number.size(), 1);
        QCOMPARE(number.first().rect.top(), 279.0);
    }
    for (int index = 0; index < int(sections.size()); ++index) {
        const PagesSection &section = *sections[index];
        // Each body handed to fill is the full 190 × 250 mm area at (10, 27), one per page asked
        // for. This is checked before the further generate below, which would append more.
        QCOMPARE(section.bodies, QList<QRectF>(sectionPages.at(index), QRectF(10, 27, 190, 250)));
        for (int page = 1; page <= sectionPages.at(index); ++page) {
            const QString text = QStringLiteral("S%1.%2").arg(index).arg(page);
            QCOMPARE(fixture::pageOf(*document, text), firstPages.at(index) + page - 1);
            // firstPages and page are both 1-based, so firstPages + page − 2 is the 0-based index
            // document->page takes.
            const Page &shown = document->page(firstPages.at(index) + page - 2);
            QCOMPARE(fixture::itemsWithText(shown, text).first().rect.topLeft(), QPointF(10, 27));
            int rectangles = 0;
            int lines = 0;
            for (const PageItem &item : shown.items) {
                // Only the section's own rectangle matches this colour, area and 0.5 pen, so
                // exactly one per page shows each page was drawn once.
                if (item.kind == PageItem::Kind::Rect && item.rect == QRectF(10, 27, 190, 250)
                    && item.colour == qRgb(200, 200, 200) && item.penWidth == 0.5f) {
                    ++rectangles;
                }
                if (item.kind == PageItem::Kind::Line && item.from() == QPointF(10, 27)
                    && item.to() == QPointF(200, 27)) {
                    ++lines;
                }
            }
            QCOMPARE(rectangles, 1);
            QCOMPARE(lines, 1);
        }
    }
    // The rows and the summary come before the sections, and a second run draws the same.
    if (rows > 0)
        QCOMPARE(fixture::pageOf(*document, rowText(rows)), (rows - 1) / 25 + 1);
    if (summaryHeight > 0)
        QVERIFY(fixture::pageOf(*document, QStringLiteral("SUMMARY")) < firstPages.first());
    // A second run with the same sections must lay out the same number of pages.
    QCOMPARE(report::generate(report)->pageCount(), pageCount);

    // Taken away again, the report is what it was without them.
    report.clearSections();
    const auto cleared = report::generate(report);
    QCOMPARE(cleared->pageCount(), without->pageCount());
    // Texts are compared page by page, so clearing removes every trace of the sections' pages.
    for (int page = 0; page < cleared->pageCount(); ++page)
        QCOMPARE(cleared->page(page).texts(), without->page(page).texts());
}

void tst_ReportLayout::sectionTextFits_data()
{
    // The widths of textFitsItsBox: the same sizes.
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("pointSize");
    // Same arithmetic as textFitsItsBox: 22.8 mm first fits at 6.5 pt, 21.1 mm at the 6 pt floor,
    // and 16.7 mm stays at 6 pt past its box.
    QTest::newRow("fits") << 30.0 << 8.0;
    QTest::newRow("smaller") << 22.8 << 6.5;
    QTest::newRow("down to the floor") << 21.1 << 6.0;
    QTest::newRow("past the box") << 16.7 << 6.0;
}

// A section's text meets its box by the bands' rule: whole, set smaller down to 6 pt, on the
// baseline of its full size.
void tst_ReportLayout::sectionTextFits()
{
    QFETCH(double, width);
    QFETCH(double, pointSize);

    // Draws one fixed figure in a box of the given width, left-aligned in Arial 8, on the first
    // page the section gets.
    class FigureSection final : public PageSection
    {
    public:
        explicit FigureSection(double width)
            : m_width(width)
        {}
        void fill(SectionSurface &surface) const override
        {
            // The test expects the item's top to stay at 100 as given, so the baseline check below
            // uses that number directly.
            surface.addText(QRectF(50, 100, m_width, 4), QStringLiteral("-123.456.789.012,345"),
                            QFont(QStringLiteral("Arial"), 8), Qt::black, Qt::AlignLeft);
        }

    private:
        const double m_width;
    } section(width);

    MemoryPipeline pipeline;
    Report report;
    fixture::setUpPage(report);
    // With an empty pipeline and no detail, page 0 holds the fixture's header and footer and this
    // section's text.
    report.setPipeline(&pipeline);
    report.addSection(&section);
    const auto document = report::generate(report);
    const QList<PageItem> items = fixture::itemsWithText(document->page(0),
                                                         QStringLiteral("-123.456.789.012,345"));
    QCOMPARE(items.size(), 1);
    const QFont font = document->styles.at(items.first().index).font;
    QCOMPARE(font.pointSizeF(), pointSize);
    const double fullBaseline = 100 + ascentMm(QFont(QStringLiteral("Arial"), 8));
    // Same baseline rule as for bands: 100 + drop + the smaller font's ascent must meet Arial 8's
    // baseline within 0.01 mm.
    QCOMPARE_LT(qAbs(100 + items.first().dropMm + ascentMm(font) - fullBaseline), 0.01);
}

// QTEST_MAIN supplies main, which runs each private slot as a test case.
QTEST_MAIN(tst_ReportLayout)
#include "tst_ReportLayout.moc"
