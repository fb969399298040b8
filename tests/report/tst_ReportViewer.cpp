/*
 * Tests the Viewer widget that shows a Report's pages on screen. It covers laying out every page
 * at once, laying out in batches through the event loop, page navigation, zoom and scroll ranges,
 * printing from the viewer, painting, and how failures and stops release the pages. Each test
 * builds a SampleReport, whose in-memory pipeline feeds one text field per row. Its beforePrint
 * connection counts how many runs started and can run a test's callback inside the hook.
 * initTestCase makes printing spool into a temporary folder, so print() yields a file.
 * finishLayout drives the event loop until a batched run ends.
 */
#include "ReportFixture.h"

#include "platform/report/devices/Print.h"
#include "platform/report/devices/PrinterDevice.h"
#include "platform/report/devices/Viewer.h"
#include "platform/report/fill/Layout.h"
#include "platform/report/model/ReportError.h"
#include "platform/report/pages/Document.h"
#include "platform/report/pages/PageStore.h"
#include "support/EnvironmentVariable.h"
#include "support/OpenFiles.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using fixture::rowText;

namespace {

// Rows that cannot be read from one row on, as a lost connection would leave them.
class FailingPipeline : public MemoryPipeline
{
public:
    // Throws a ReportError for every row at or past failFrom, naming that row; any other read goes
    // to MemoryPipeline, so with failFrom at -1 nothing fails.
    QVariant value(int row, int field) const override
    {
        if (failFrom >= 0 && row >= failFrom)
            throw ReportError(QStringLiteral("a linha %1 não pôde ser lida").arg(row));
        return MemoryPipeline::value(row, field);
    }

    // -1 turns failure off; 0 makes the very first row fail.
    int failFrom = -1;
};

// Sixty rows by default: three pages of A4 portrait, 25 rows a page.
class SampleReport
{
public:
    // Lets tests size a report to an exact page count, e.g. 3 * pagesLaidOutAtOnce * 25 rows fill
    // 3 * pagesLaidOutAtOnce pages.
    static constexpr int rowsPerPage = 25;

    // With the default, 60 rows / 25 per page = 2.4, which lays out as 3 pages, as
    // generatesIntoTheViewer expects.
    explicit SampleReport(int rows = 60)
    {
        pipeline.setFieldNames({QStringLiteral("ROW_TEXT")});
        for (int i = 1; i <= rows; ++i)
            pipeline.addRow({rowText(i)});
        fixture::setUpPage(report);
        fixture::addDetail(report);
        report.setPipeline(&pipeline);
        // hookCalls counts every beforePrint, screen or print run alike. duringHook runs inside
        // the hook, so a test can act while the viewer is busy, or throw to make the run fail.
        QObject::connect(&report, &Report::beforePrint, [this] {
            ++hookCalls;
            if (duringHook)
                duringHook();
        });
    }

    // Declared before report, so it is built first and destroyed last, and the pipeline pointer
    // given to the report stays valid for the report's whole life.
    FailingPipeline pipeline;
    Report report;
    int hookCalls = 0;
    std::function<void()> duringHook;
};

} // namespace

class tst_ReportViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void generatesIntoTheViewer();
    void navigation_data();
    void navigation();
    void zoom_data();
    void zoom();
    void printFromTheViewer();
    void printDoesNothingWithoutReportOrWhileBusy();
    void drawsThePage();
    void showsPagesWhileTheRestIsLaidOut();
    void stoppingFreesThePages_data();
    void stoppingFreesThePages();
    void failureWhileLayingOutIsSignalled();
    void pageThatCannotBeReadBackIsSignalled();

private:
    // Lets the event loop lay out the rest of a run started with startGenerating().
    static void finishLayout(Viewer &viewer);

    // Must outlive every test, since initTestCase points the spool directory inside it.
    QTemporaryDir m_dir;
};

void tst_ReportViewer::finishLayout(Viewer &viewer)
{
    // Each turn of the loop lays out at least one page: a bound, not a timing.
    for (int turn = 0; viewer.isGenerating() && turn < 100000; ++turn)
        QCoreApplication::processEvents();
    // On failure QVERIFY returns from this helper only. The test that called it goes on, but the
    // failure is already recorded.
    QVERIFY(!viewer.isGenerating());
}

void tst_ReportViewer::initTestCase()
{
    fixture::pinFormats();
    QVERIFY(m_dir.isValid());
    // Set before any print, so print() writes a spool file under m_dir and reports Spooled.
    PrinterDevice::setForceSpool(true);
    PrinterDevice::setSpoolDirectory(m_dir.filePath(QStringLiteral("spool")));
}

void tst_ReportViewer::generatesIntoTheViewer()
{
    SampleReport sample;
    Viewer viewer;
    viewer.setReport(&sample.report);
    // Before generate there are no pages, and the current page is 0, not 1.
    QCOMPARE(viewer.pageCount(), 0);
    QCOMPARE(viewer.absolutePageNo(), 0);

    QStringList statuses;
    // Connected before generate so every status is captured in order: the start, one progress text
    // per page, then the final page text.
    connect(&viewer, &Viewer::statusChanged, this, [&] { statuses.append(viewer.statusText()); });
    QSignalSpy pageChanges(&viewer, &Viewer::pageChanged);
    sample.report.setDeviceType(QStringLiteral("Screen"));
    // generate lays out all pages before returning and shows page 1.
    const PrintResult result = viewer.generate();

    QCOMPARE(result.outcome, PrintResult::Outcome::Shown);
    QCOMPARE(result.pageCount, 3);
    QCOMPARE(sample.hookCalls, 1);
    QCOMPARE(viewer.pageCount(), 3);
    QCOMPARE(viewer.absolutePageNo(), 1);
    // Only one pageChanged, for showing page 1 at the end, not one per page laid out.
    QCOMPARE(pageChanges.count(), 1);
    QCOMPARE(statuses,
             (QStringList{"Gerando o relatório...", "Gerando página 1...", "Gerando página 2...",
                          "Gerando página 3...", "Página 1 de 3"}));
    // Document pages are indexed from 0 but numbered from 1.
    QCOMPARE(viewer.document()->page(0).number, 1);
}

void tst_ReportViewer::navigation_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("pages");

    // Each step is paired with the page expected after it. next on the last page stays on 3, and
    // prior on the first stays on 1.
    QTest::newRow("next to the end") << QStringList{"next", "next", "next"} << QList<int>{2, 3, 3};
    QTest::newRow("last and back")
        << QStringList{"last", "prior", "prior", "prior"} << QList<int>{3, 2, 1, 1};
    QTest::newRow("first") << QStringList{"last", "first"} << QList<int>{3, 1};
    QTest::newRow("go to") << QStringList{"2", "3", "1"} << QList<int>{2, 3, 1};
    // Out-of-range pages clamp: 99 goes to 3, while 0 and -5 go to 1.
    QTest::newRow("go to out of range") << QStringList{"99", "0", "-5"} << QList<int>{3, 1, 1};
}

void tst_ReportViewer::navigation()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, pages);

    SampleReport sample;
    Viewer viewer;
    viewer.setReport(&sample.report);
    viewer.generate();
    // The spy starts after generate, so its own pageChanged isn't counted.
    QSignalSpy pageChanges(&viewer, &Viewer::pageChanged);
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        if (step == QLatin1StringView("first"))
            viewer.firstPage();
        else if (step == QLatin1StringView("prior"))
            viewer.priorPage();
        else if (step == QLatin1StringView("next"))
            viewer.nextPage();
        else if (step == QLatin1StringView("last"))
            viewer.lastPage();
        else
            viewer.gotoPage(step.toInt());
        QCOMPARE(viewer.absolutePageNo(), pages.at(i));
        // Every request is answered, so a page box always shows the page on screen.
        QCOMPARE(pageChanges.count(), i + 1);
        QCOMPARE(viewer.statusText(), QStringLiteral("Página %1 de 3").arg(pages.at(i)));
    }
    // Navigating never starts another run, so beforePrint fired only for generate.
    QCOMPARE(sample.hookCalls, 1);
}

void tst_ReportViewer::zoom_data()
{
    QTest::addColumn<Viewer::ZoomSetting>("setting");
    QTest::addColumn<int>("percent");
    // The fit modes carry 0 because their percentage is computed below from the viewport size.
    QTest::newRow("page width") << Viewer::ZoomSetting::PageWidth << 0;
    QTest::newRow("whole page") << Viewer::ZoomSetting::WholePage << 0;
    QTest::newRow("normal size") << Viewer::ZoomSetting::Percentage << 100;
    QTest::newRow("10%") << Viewer::ZoomSetting::Percentage << 10;
    QTest::newRow("150%") << Viewer::ZoomSetting::Percentage << 150;
}

void tst_ReportViewer::zoom()
{
    QFETCH(Viewer::ZoomSetting, setting);
    QFETCH(int, percent);

    SampleReport sample;
    Viewer viewer;
    viewer.resize(900, 700);
    viewer.show();
    // The window must be shown and exposed so the viewport has the real size the fit modes
    // measure.
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setReport(&sample.report);
    viewer.generate();
    if (setting == Viewer::ZoomSetting::Percentage)
        viewer.setZoomPercentage(percent);
    else
        viewer.setZoomSetting(setting);
    QCOMPARE(viewer.zoomSetting(), setting);

    // Expected scale: A4 is 210 by 297 mm, turned into pixels with the logical DPI, and the fit
    // modes take pageMargin off both sides. E.g. at 96 dpi a page is about 793.7 px wide. A
    // viewport 800 wide with margins of 20 would give 780 / 793.7 ≈ 0.983, so 98%.
    const double dotsPerMm = viewer.logicalDpiX() / 25.4;
    const QSize room = viewer.viewport()->size();
    const double pageWidth = 210 * dotsPerMm;
    const double pageHeight = 297 * dotsPerMm;
    const int margins = 2 * Viewer::pageMargin;
    double scale = percent / 100.0;
    if (setting == Viewer::ZoomSetting::PageWidth)
        scale = (room.width() - margins) / pageWidth;
    else if (setting == Viewer::ZoomSetting::WholePage)
        scale = std::min((room.width() - margins) / pageWidth,
                         (room.height() - margins) / pageHeight);
    QCOMPARE(viewer.zoomPercentage(), qRound(scale * 100));

    // The scroll box spans the page and its margins; the bottom position is the range.
    const int contentWidth = qRound(pageWidth * scale) + margins;
    const int contentHeight = qRound(pageHeight * scale) + margins;
    QCOMPARE(viewer.horizontalScrollBar()->maximum(), std::max(0, contentWidth - room.width()));
    QCOMPARE(viewer.verticalScrollBar()->maximum(), std::max(0, contentHeight - room.height()));
    QVERIFY(viewer.verticalScrollBar()->singleStep() > 0);
    // WholePage fits both dimensions, so nothing scrolls vertically. At 150% the page is taller
    // than the 700-high window, so it must scroll.
    if (setting == Viewer::ZoomSetting::WholePage)
        QCOMPARE(viewer.verticalScrollBar()->maximum(), 0);
    if (percent == 150)
        QVERIFY(viewer.verticalScrollBar()->maximum() > 0);
}

void tst_ReportViewer::printFromTheViewer()
{
    SampleReport sample;
    Viewer viewer;
    viewer.setReport(&sample.report);
    viewer.generate();
    // Moved off page 1 so the checks below can show that printing keeps the current page and hands
    // it to the report.
    viewer.gotoPage(2);
    QSignalSpy messages(&viewer, &Viewer::printMessage);

    const PrintResult result = viewer.print();
    QCOMPARE(result.outcome, PrintResult::Outcome::Spooled);
    QCOMPARE(result.pageCount, 3);
    QVERIFY(QFileInfo(result.filePath).size() > 0);
    // The print-time hook runs again, the displayed page is the current one, and the report
    // goes back to the screen.
    QCOMPARE(sample.hookCalls, 2);
    QCOMPARE(sample.report.currentPage(), 2);
    QCOMPARE(sample.report.deviceType(), QStringLiteral("Screen"));
    QCOMPARE(messages.count(), 1);
    // The single printMessage carries the same text as result.message.
    QCOMPARE(messages.first().first().toString(), result.message);
    QCOMPARE(viewer.absolutePageNo(), 2);

    // A failing print leaves the report on its screen device too.
    sample.duringHook = [] { throw ReportError(QStringLiteral("falhou")); };
    // The exception leaves print(), yet the report is back on Screen and the viewer is no longer
    // busy.
    QVERIFY_THROWS_EXCEPTION(ReportError, viewer.print());
    QCOMPARE(sample.report.deviceType(), QStringLiteral("Screen"));
    QVERIFY(!viewer.isBusy());
}

void tst_ReportViewer::printDoesNothingWithoutReportOrWhileBusy()
{
    Viewer empty;
    // Without a report, print and generate both return Nothing.
    QCOMPARE(empty.print().outcome, PrintResult::Outcome::Nothing);
    QCOMPARE(empty.generate().outcome, PrintResult::Outcome::Nothing);

    SampleReport sample;
    Viewer viewer;
    viewer.setReport(&sample.report);
    PrintResult during;
    // The hook fires during generate, so print is asked for while the viewer is busy. It must
    // return Nothing and start no run, which keeps hookCalls at 1.
    sample.duringHook = [&] {
        QVERIFY(viewer.isBusy());
        during = viewer.print();
    };
    viewer.generate();
    QCOMPARE(during.outcome, PrintResult::Outcome::Nothing);
    QCOMPARE(sample.hookCalls, 1);
    QCOMPARE(viewer.pageCount(), 3);
    QVERIFY(!viewer.isBusy());
}

void tst_ReportViewer::drawsThePage()
{
    SampleReport sample;
    Viewer viewer;
    viewer.resize(600, 500);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setReport(&sample.report);
    viewer.generate();
    viewer.setZoomPercentage(100);
    const QImage shot = viewer.viewport()->grab().toImage();
    const QColor background = viewer.palette().color(QPalette::Dark);
    const QColor paper = viewer.palette().color(QPalette::Base);
    // Grabs are in device pixels, so logical offsets from pageMargin are scaled by the ratio
    // before indexing.
    const double ratio = shot.devicePixelRatio(); // grabs are in device pixels
    // The corner is outside the page, so it shows the Dark background.
    QCOMPARE(shot.pixelColor(2, 2).rgb(), background.rgb());
    // The middle column just below the top margin lies on the paper, in the Base colour.
    QCOMPARE(shot.pixelColor(shot.width() / 2, qRound((Viewer::pageMargin + 3) * ratio)).rgb(),
             paper.rgb());
    // Somewhere in the body of the page there is ink.
    bool ink = false;
    const int top = qRound((Viewer::pageMargin + 10) * ratio);
    // Scans the top half of the page body, from 10 px under the margin, for any pixel darker than
    // lightness 128, which is taken as drawn ink.
    for (int y = top; y < shot.height() / 2 && !ink; ++y) {
        for (int x = 0; x < shot.width() && !ink; ++x)
            ink = shot.pixelColor(x, y).lightness() < 128;
    }
    QVERIFY(ink);
}

// QTEST_MAIN makes the application and runs every private slot. The moc include must follow it
// because the QObject class is declared in this .cpp.
QTEST_MAIN(tst_ReportViewer)
#include "tst_ReportViewer.moc"

void tst_ReportViewer::showsPagesWhileTheRestIsLaidOut()
{
    // Three batches of pages, so the run cannot finish inside startGenerating.
    constexpr int pages = 3 * Viewer::pagesLaidOutAtOnce;
    SampleReport sample(pages * SampleReport::rowsPerPage);
    // A reference run that lays out everything at once. It fires beforePrint too, which is why
    // hookCalls is 2 just after startGenerating.
    const std::shared_ptr<const Document> whole = report::generate(sample.report);
    QCOMPARE(whole->pageCount(), pages);

    Viewer viewer;
    viewer.setReport(&sample.report);
    QSignalSpy busy(&viewer, &Viewer::busyChanged);
    // Lays out the first pagesLaidOutAtOnce pages before returning and leaves the rest to later
    // turns of the event loop.
    viewer.startGenerating();
    // The first pages are there when it returns, page 1 shown, and the rest still to come.
    QCOMPARE(sample.hookCalls, 2);
    QVERIFY(viewer.isGenerating());
    QVERIFY(viewer.isBusy());
    QCOMPARE(viewer.pageCount(), Viewer::pagesLaidOutAtOnce);
    QCOMPARE(viewer.absolutePageNo(), 1);
    QCOMPARE(viewer.statusText(),
             QStringLiteral("Página 1 de %1 (gerando o relatório...)").arg(viewer.pageCount()));
    // The user pages through what is there; printing waits for the rest.
    viewer.lastPage();
    QCOMPARE(viewer.absolutePageNo(), Viewer::pagesLaidOutAtOnce);
    // print is refused while layout is still going on.
    QCOMPARE(viewer.print().outcome, PrintResult::Outcome::Nothing);

    finishLayout(viewer);
    QVERIFY(!viewer.isBusy());
    // busyChanged fires exactly twice: true when the run starts, false when it ends.
    QCOMPARE(busy.count(), 2);
    QCOMPARE(busy.at(0).first().toBool(), true);
    QCOMPARE(busy.at(1).first().toBool(), false);
    QCOMPARE(sample.hookCalls, 2);
    QCOMPARE(viewer.pageCount(), pages);
    // Finishing the layout does not move the page the user went to.
    QCOMPARE(viewer.absolutePageNo(), Viewer::pagesLaidOutAtOnce);
    QCOMPARE(viewer.statusText(),
             QStringLiteral("Página %1 de %2").arg(Viewer::pagesLaidOutAtOnce).arg(pages));
    // The same pages as a run that lays out everything at once.
    for (int page = 0; page < pages; ++page)
        QCOMPARE(viewer.document()->page(page).texts(), whole->page(page).texts());
    QCOMPARE(viewer.print().outcome, PrintResult::Outcome::Spooled);
}

void tst_ReportViewer::stoppingFreesThePages_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("stopped") << QStringLiteral("stop");
    QTest::newRow("another report") << QStringLiteral("report");
    QTest::newRow("viewer freed") << QStringLiteral("free");
}

// Three ways to abandon a batched run: stopping it, swapping the report for null, and destroying
// the viewer.
void tst_ReportViewer::stoppingFreesThePages()
{
    QFETCH(QString, how);
    SampleReport sample(3 * Viewer::pagesLaidOutAtOnce * SampleReport::rowsPerPage);
    auto viewer = std::make_unique<Viewer>();
    viewer->setReport(&sample.report);
    viewer->startGenerating();
    QVERIFY(viewer->isGenerating());
    // A weak_ptr does not keep the document alive, so expired() shows that no owner of the partial
    // pages remains.
    const std::weak_ptr<const Document> pages = viewer->document();
    if (how == QLatin1StringView("stop"))
        viewer->stopGenerating();
    else if (how == QLatin1StringView("report"))
        viewer->setReport(nullptr);
    else
        viewer.reset();
    QVERIFY(pages.expired());
    if (viewer) {
        QVERIFY(!viewer->isGenerating());
        QVERIFY(!viewer->isBusy());
        QCOMPARE(viewer->pageCount(), 0);
        QCOMPARE(viewer->absolutePageNo(), 0);
        // Runs the event loop once so any leftover queued layout work would show up as new pages.
        QCoreApplication::processEvents();
        QCOMPARE(viewer->pageCount(), 0);
    }
}

void tst_ReportViewer::failureWhileLayingOutIsSignalled()
{
    SampleReport sample(3 * Viewer::pagesLaidOutAtOnce * SampleReport::rowsPerPage);
    // Rows are 0-based, so row (2N+1)*25 starts page 2N+2. E.g. were pagesLaidOutAtOnce 2,
    // failFrom is 125, the first row of page 6, in the third batch. The failure thus comes inside
    // the event loop, after startGenerating returned.
    sample.pipeline.failFrom = (2 * Viewer::pagesLaidOutAtOnce + 1) * SampleReport::rowsPerPage;
    Viewer viewer;
    viewer.setReport(&sample.report);
    QSignalSpy failures(&viewer, &Viewer::failed);
    viewer.startGenerating();
    const std::weak_ptr<const Document> pages = viewer.document();
    finishLayout(viewer);
    QCOMPARE(failures.count(), 1);
    try {
        // failed carries a std::exception_ptr in a QVariant. Rethrowing it recovers the
        // ReportError, whose text names the failing row.
        std::rethrow_exception(failures.first().first().value<std::exception_ptr>());
    } catch (const ReportError &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("a linha %1 não pôde ser lida").arg(sample.pipeline.failFrom));
    }
    // Nothing half-made stays: no pages, not busy, and a new run may start.
    QVERIFY(pages.expired());
    QCOMPARE(viewer.pageCount(), 0);
    QVERIFY(!viewer.isBusy());
    QVERIFY(viewer.statusText().isEmpty());

    // A failure among the first pages comes from startGenerating itself.
    sample.pipeline.failFrom = 0;
    QVERIFY_THROWS_EXCEPTION(ReportError, viewer.startGenerating());
    QVERIFY(!viewer.isBusy());
    QCOMPARE(failures.count(), 1);
}

void tst_ReportViewer::pageThatCannotBeReadBackIsSignalled()
{
    // Every page goes to the temporary file, which is then cut short as a disk error would.
    QTemporaryDir folder;
    // Points the page store's temporary file into folder, where descriptorsIn can find it.
    const testsupport::EnvironmentVariable temporary("TMPDIR", QFile::encodeName(folder.path()));
    // A budget of 0 sends every page to the temporary file. The guard restores the previous budget
    // even if a check returns early.
    const qint64 budget = PageStore::setDefaultMemoryBudget(0);
    const auto restoreBudget = qScopeGuard([budget] { PageStore::setDefaultMemoryBudget(budget); });
    SampleReport sample;
    Viewer viewer;
    viewer.resize(600, 500);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.setReport(&sample.report);
    viewer.generate();
    // Page 1 is drawn while the file is still whole.
    viewer.viewport()->repaint();
    // Exactly one descriptor is open in folder: the page file. It is reopened through
    // /proc/self/fd, which is Linux-only, and truncated to zero.
    const QList<int> open = testsupport::descriptorsIn(folder.path());
    QCOMPARE(open.size(), 1);
    QFile file(QStringLiteral("/proc/self/fd/%1").arg(open.first()));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(0));
    file.close();

    QSignalSpy failures(&viewer, &Viewer::failed);
    viewer.gotoPage(2);
    // Painting page 2 must read the emptied file. The failure is not emitted from inside the paint
    // but delivered by the following processEvents.
    viewer.viewport()->repaint();
    QCOMPARE(failures.count(), 0); // not from inside the paint
    QCoreApplication::processEvents();
    QCOMPARE(failures.count(), 1);
    try {
        std::rethrow_exception(failures.first().first().value<std::exception_ptr>());
    } catch (const ReportError &error) {
        // The message names a path inside folder, i.e. the temporary page file.
        QVERIFY2(error.message().contains(folder.path()), qPrintable(error.message()));
    }
    // The pages are let go of (and with them the file); nothing is drawn any more.
    QCOMPARE(viewer.pageCount(), 0);
    // After the failure the viewer drops its pages, and with them the descriptor.
    QVERIFY(testsupport::descriptorsIn(folder.path()).isEmpty());
    viewer.viewport()->repaint();
    QCoreApplication::processEvents();
    // Later paints have no pages to read, so no second failure follows.
    QCOMPARE(failures.count(), 1);
}
