/*
 * Qt Test suite for the report preview window TF_Preview. It covers how the window opens, page-box
 * and key navigation, the speed buttons, zoom choices, Escape, printing, exporting and the
 * background layout of long reports. init builds a fresh NumberedReport fixture, a QSignalSpy on
 * the report's beforePrint signal that counts generations, and a DialogRecorder that captures
 * message dialogs; cleanup drops them in reverse order. runPreview shows the window modally
 * through testsupport::driveModal and runs a test's steps while it is open, with PreviewParts
 * finding the driven widgets by object name.
 */
#include "reports/framework/U_Preview.h"

#include "lookup/NumEdit.h"
#include "platform/db/Query.h"
#include "platform/format/FormatSettings.h"
#include "platform/report/devices/Print.h"
#include "platform/report/devices/PrinterDevice.h"
#include "platform/report/devices/Viewer.h"
#include "platform/report/model/DataText.h"
#include "platform/report/model/Label.h"
#include "platform/report/model/MemoryPipeline.h"
#include "platform/report/model/Report.h"
#include "platform/ui/DialogRecorder.h"
#include "reports/framework/C_Print_Form5.h"
#include "reports/framework/U_RelatorioExportar.h"
#include "support/ModalWindow.h"
#include "support/PdfTools.h"
#include "support/SpoolFolder.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// A report of `rows` numbered lines, 10 mm each under a 20 mm header: several pages.
struct NumberedReport
{
    // Builds a one-column pipeline named NUMERO and a report with a 20 mm header holding a title
    // label and a 10 mm detail band that prints each row's number.
    explicit NumberedReport(int rows)
        : pipeline(QStringList{QStringLiteral("NUMERO")})
    {
        // Adds the values 1 through rows inclusive, one row each; for example rows = 3 adds 1, 2
        // and 3.
        for (int i = 1; i <= rows; ++i)
            pipeline.addRow({i});
        // The report keeps a pointer to the pipeline, so the pipeline must stay alive for as long
        // as the report reads rows.
        report.setPipeline(&pipeline);
        report.header()->setHeight(20);
        report.header()
            ->add<report::Label>(QStringLiteral("ppTitulo"))
            ->setText(QStringLiteral("Linhas numeradas"));
        // Places the title 5 mm down inside the 20 mm header, 100 mm wide and 6 mm tall.
        report.header()->element(QStringLiteral("ppTitulo"))->setGeometry(0, 5, 100, 6);
        report.detail()->setHeight(10);
        // The detail element is bound to the NUMERO field, so each detail band shows its row's
        // value.
        auto *number = report.detail()->add<report::DataText>(QStringLiteral("ppNumero"));
        number->setField(QStringLiteral("NUMERO"));
        number->setGeometry(0, 2, 40, 6);
        // Starts on the screen device; the print and export tests check that the report ends back
        // on this device.
        report.setDeviceType(report::screenDeviceName);
    }

    // Declared before report, so it is constructed first and destroyed after the report that
    // points to it.
    report::MemoryPipeline pipeline;
    report::Report report;
};

// The parts of the window the tests drive, found by their names.
struct PreviewParts
{
    // findChild returns nullptr for a name it does not find, so a renamed widget shows up later as
    // a null pointer in the test that uses it.
    explicit PreviewParts(TF_Preview *window)
        : window(window)
        , pageBox(window->findChild<TNumEdit *>(QStringLiteral("NumEdit1")))
        , zoom(window->findChild<QComboBox *>(QStringLiteral("AdrockComboBox1")))
        , viewer(window->findChild<report::Viewer *>(QStringLiteral("ppViewer1")))
        , status(window->findChild<QLabel *>(QStringLiteral("L_Status")))
    {}

    // Gives the scroll position within the current page, which the paging tests compare against
    // the keys pressed.
    QScrollBar *vertical() const { return viewer->verticalScrollBar(); }
    // Looks the button up on each call, so it finds whatever button has that name at the time of
    // the call.
    QToolButton *button(const QString &name) const
    {
        return window->findChild<QToolButton *>(name);
    }

    TF_Preview *window;
    TNumEdit *pageBox;
    QComboBox *zoom;
    report::Viewer *viewer;
    QLabel *status;
};

} // namespace

// Each private slot is one test; Qt Test runs init before each slot and cleanup after it.
class tst_Preview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensAtPageWidthOnPageOne();
    void generatesOncePerShowing();
    void pageBoxGoesToTypedPage_data();
    void pageBoxGoesToTypedPage();
    void pageDownAtBottomShowsNextPageTop();
    void pageUpAtTopShowsPriorPageBottom();
    void navigationKeys_data();
    void navigationKeys();
    void speedButtonsMovePages();
    void zoomChoices_data();
    void zoomChoices();
    void zoomEntriesReadWhole();
    void escapeCloses_data();
    void escapeCloses();
    void printsFromPreview_data();
    void printsFromPreview();
    void showReportReleasesWindow();
    void generationFailureIsReported();
    void menuEntries_data();
    void menuEntries();
    void exportOnlyWithADataSet_data();
    void exportOnlyWithADataSet();
    void exportsTheShownReport();
    void showsTheFirstPagesAtOnce();
    void printingWaitsAndSairStopsTheLayout();

private:
    // A report long enough that the viewer lays most of it out after it first shows.
    void useLongReport();

    // Shows the preview of the fixture's report (with `dataSet` when given) modally and runs
    // `whileOpen` inside it once the window is active; closes the window afterwards if the steps
    // did not.
    void runPreview(TF_Preview &window, const std::function<void(PreviewParts &)> &whileOpen,
                    db::Query *dataSet = nullptr);

    // Rebuilt for every test by init, and replaced by useLongReport in the tests that need many
    // pages.
    std::unique_ptr<NumberedReport> m_fixture;
    // Counts beforePrint emissions from the fixture's report, which is one per generation of the
    // report.
    std::unique_ptr<QSignalSpy> m_generations;
    // Records the message dialogs shown during a test so that their count, type and text can be
    // checked.
    std::unique_ptr<ui::DialogRecorder> m_dialogs;
};

// Runs once before any test and sets the process-wide separators: comma for decimals and dot for
// thousands.
void tst_Preview::initTestCase()
{
    auto &settings = format::FormatSettings::instance();
    settings.setDecimalSeparator(u',');
    settings.setThousandSeparator(u'.');
}

void tst_Preview::init()
{
    // Created first, so it is in place before anything in the test can show a dialog.
    m_dialogs = std::make_unique<ui::DialogRecorder>();
    m_fixture = std::make_unique<NumberedReport>(100);
    // Attached to the newly built report; a spy on an earlier fixture would count nothing.
    m_generations = std::make_unique<QSignalSpy>(&m_fixture->report, &report::Report::beforePrint);
}

void tst_Preview::cleanup()
{
    // Drops the spy before the report it watches, then the fixture, then the recorder: the reverse
    // of the order in init.
    m_generations.reset();
    m_fixture.reset();
    m_dialogs.reset();
}

void tst_Preview::useLongReport()
{
    // The spy is dropped before its report is replaced and is then rebuilt on the new report.
    m_generations.reset();
    // Under 30 ten-millimetre lines a page: three times the pages shown at once, and more.
    m_fixture = std::make_unique<NumberedReport>(30 * 3 * report::Viewer::pagesLaidOutAtOnce);
    m_generations = std::make_unique<QSignalSpy>(&m_fixture->report, &report::Report::beforePrint);
}

void tst_Preview::runPreview(TF_Preview &window,
                             const std::function<void(PreviewParts &)> &whileOpen,
                             db::Query *dataSet)
{
    // driveModal takes the window, a starter that runs the modal Execute call, and the steps to
    // run once the window is active; a null dataSet means no rows are handed to the preview.
    testsupport::driveModal<TF_Preview>(
        window, [&] { window.Execute(&m_fixture->report, dataSet); },
        [&](TF_Preview &) {
            // Built inside the modal run, so findChild searches the window after Execute has set
            // it up.
            PreviewParts parts(&window);
            whileOpen(parts);
        });
}

// Checks the state of a fresh showing: maximized, generated once, focus in the page box, zoomed to
// page width and on page 1.
void tst_Preview::opensAtPageWidthOnPageOne()
{
    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        QCOMPARE(window.objectName(), QStringLiteral("F_Preview"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Visualização"));
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        // By the time the window is active the report has been generated exactly once.
        QCOMPARE(m_generations->count(), 1);
        QVERIFY(parts.pageBox->hasFocus());
        QCOMPARE(parts.viewer->zoomSetting(), report::Viewer::ZoomSetting::PageWidth);
        QCOMPARE(parts.zoom->currentText(), QStringLiteral("Largura da Página"));
        // 100 rows of 10 mm under a 20 mm header cannot fit on two pages, so there are at least
        // three.
        QVERIFY(parts.viewer->pageCount() >= 3);
        QCOMPARE(parts.viewer->absolutePageNo(), 1);
        QCOMPARE(parts.pageBox->text(), QStringLiteral("1"));
        // The page box text is fully selected on entry, so the first digit typed replaces it.
        QCOMPARE(parts.pageBox->selectedText(), QStringLiteral("1"));
        // The status label no longer shows its placeholder and mirrors the viewer's own status
        // text.
        QVERIFY(parts.status->text() != QStringLiteral("..."));
        QCOMPARE(parts.status->text(), parts.viewer->statusText());
    });
}

// Moving the focus away from and back into the page box must not generate the report again; only a
// new showing does.
void tst_Preview::generatesOncePerShowing()
{
    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        QCOMPARE(m_generations->count(), 1);
        // Away with Tab and back with a click.
        QTest::keyClick(parts.pageBox, Qt::Key_Tab);
        QVERIFY(parts.zoom->hasFocus());
        QTest::mouseClick(parts.pageBox, Qt::LeftButton);
        QVERIFY(parts.pageBox->hasFocus());
        // Away to the zoom list and back with Ctrl+G.
        QTest::keyClick(parts.pageBox, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(parts.zoom->hasFocus());
        QTest::keyClick(parts.zoom, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(parts.pageBox->hasFocus());
        // A zoom choice puts the focus into the page box too.
        QTest::keyClick(parts.pageBox, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(parts.zoom, Qt::Key_Down);
        QVERIFY(parts.pageBox->hasFocus());
        QCOMPARE(m_generations->count(), 1);
    });
    // Closing the window does not generate the report.
    QCOMPARE(m_generations->count(), 1);

    // The same window shown again generates again, once.
    runPreview(window, [&](PreviewParts &parts) {
        QVERIFY(parts.pageBox->hasFocus());
        QCOMPARE(m_generations->count(), 2);
        QCOMPARE(parts.zoom->currentText(), QStringLiteral("Largura da Página"));
    });
    QCOMPARE(m_generations->count(), 2);
}

// lastPage true means the expected page is the viewer's page count, and the page column is then
// ignored.
void tst_Preview::pageBoxGoesToTypedPage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leavingKey");
    QTest::addColumn<bool>("lastPage");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("focusStays");

    // Return and keypad Enter both jump to the page and keep the focus in the box; Tab jumps and
    // moves the focus on.
    QTest::newRow("Enter") << QStringLiteral("3") << int(Qt::Key_Return) << false << 3 << true;
    QTest::newRow("keypad Enter") << QStringLiteral("2") << int(Qt::Key_Enter) << false << 2
                                  << true;
    QTest::newRow("Tab") << QStringLiteral("3") << int(Qt::Key_Tab) << false << 3 << false;
    // 99 is beyond the 100-row report's pages, so the jump lands on the last page.
    QTest::newRow("beyond the last page")
        << QStringLiteral("99") << int(Qt::Key_Return) << true << 0 << true;
    // 0 lands on page 1.
    QTest::newRow("zero") << QStringLiteral("0") << int(Qt::Key_Return) << false << 1 << true;
}

void tst_Preview::pageBoxGoesToTypedPage()
{
    QFETCH(QString, typed);
    QFETCH(int, leavingKey);
    QFETCH(bool, lastPage);
    QFETCH(int, page);
    QFETCH(bool, focusStays);

    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        // Read inside the modal run, because the page count is known only after generation.
        const int expected = lastPage ? parts.viewer->pageCount() : page;
        // Watches page changes so the test can require exactly one per jump. In the zero row the
        // viewer is already on page 1 and a change is still emitted once.
        QSignalSpy pageChanges(parts.viewer, &report::Viewer::pageChanged);
        // The box's text is all selected on entry, so typing replaces it.
        QTest::keyClicks(parts.pageBox, typed);
        QCOMPARE(parts.pageBox->text(), typed);
        // The key was stored as an int in the data table and is cast back to Qt::Key here.
        QTest::keyClick(parts.pageBox, Qt::Key(leavingKey));
        QCOMPARE(pageChanges.count(), 1);
        QCOMPARE(parts.viewer->absolutePageNo(), expected);
        // value() returns a double, so the expected page is converted to match.
        QCOMPARE(parts.pageBox->value(), double(expected));
        QCOMPARE(parts.pageBox->hasFocus(), focusStays);
    });
}

// PageDown moves ten single steps at a time, stops at the bottom of the page, and the next press
// shows the top of the following page. For example, bottom 250 and stride 100 give 100, 200, 250,
// and then page 2 at 0.
void tst_Preview::pageDownAtBottomShowsNextPageTop()
{
    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        QScrollBar *vertical = parts.vertical();
        const int bottom = vertical->maximum();
        const int stride = 10 * vertical->singleStep();
        // At page width a portrait page is taller than the view.
        QVERIFY(bottom > stride);

        int expected = 0;
        while (expected < bottom) {
            QTest::keyClick(parts.pageBox, Qt::Key_PageDown);
            // The last in-page press is clamped to the maximum rather than running past it.
            expected = std::min(expected + stride, bottom);
            QCOMPARE(vertical->value(), expected);
            QCOMPARE(parts.viewer->absolutePageNo(), 1);
        }
        QTest::keyClick(parts.pageBox, Qt::Key_PageDown);
        QCOMPARE(parts.viewer->absolutePageNo(), 2);
        QCOMPARE(vertical->value(), 0);
        QCOMPARE(parts.pageBox->text(), QStringLiteral("2"));
        QVERIFY(parts.pageBox->hasFocus());
    });
}

// The mirror case of the PageDown test: PageUp scrolls up within page 3, stops at the top, and the
// next press shows the bottom of page 2.
void tst_Preview::pageUpAtTopShowsPriorPageBottom()
{
    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        QScrollBar *vertical = parts.vertical();
        const int stride = 10 * vertical->singleStep();
        parts.viewer->gotoPage(3);
        // Starting at stride + 5 makes the first press land at exactly 5 and the second clamp to
        // 0.
        vertical->setValue(stride + 5);

        QTest::keyClick(parts.pageBox, Qt::Key_PageUp);
        QCOMPARE(vertical->value(), 5);
        QTest::keyClick(parts.pageBox, Qt::Key_PageUp);
        QCOMPARE(vertical->value(), 0);
        QCOMPARE(parts.viewer->absolutePageNo(), 3);
        QTest::keyClick(parts.pageBox, Qt::Key_PageUp);
        QCOMPARE(parts.viewer->absolutePageNo(), 2);
        QCOMPARE(vertical->value(), vertical->maximum());
        QCOMPARE(parts.pageBox->text(), QStringLiteral("2"));
    });
}

void tst_Preview::navigationKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // A page value of -1 is resolved to the viewer's page count in the test.
    QTest::addColumn<int>("page");         // -1: the last page
    QTest::addColumn<QString>("position"); // top, bottom, middle, middle-step, middle+step

    const Qt::KeyboardModifiers none;
    // Plain End goes to the bottom of the current page. Ctrl+End goes to the last page and keeps
    // the scroll position. Ctrl with Shift behaves like plain End.
    QTest::newRow("End") << int(Qt::Key_End) << none << 2 << QStringLiteral("bottom");
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier)
                              << -1 << QStringLiteral("middle");
    QTest::newRow("Ctrl+Shift+End") << int(Qt::Key_End) << (Qt::ControlModifier | Qt::ShiftModifier)
                                    << 2 << QStringLiteral("bottom");
    // Plain Home goes to the top of the page and Ctrl+Home goes to page 1; adding Alt to Ctrl
    // makes it behave like plain Home.
    QTest::newRow("Home") << int(Qt::Key_Home) << none << 2 << QStringLiteral("top");
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << 1 << QStringLiteral("middle");
    QTest::newRow("Ctrl+Alt+Home") << int(Qt::Key_Home) << (Qt::ControlModifier | Qt::AltModifier)
                                   << 2 << QStringLiteral("top");
    // Up and Down move one single step; a key without navigation, such as 5, leaves the page and
    // position alone.
    QTest::newRow("Up") << int(Qt::Key_Up) << none << 2 << QStringLiteral("middle-step");
    QTest::newRow("Down") << int(Qt::Key_Down) << none << 2 << QStringLiteral("middle+step");
    QTest::newRow("other key") << int(Qt::Key_5) << none << 2 << QStringLiteral("middle");
}

void tst_Preview::navigationKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, page);
    QFETCH(QString, position);

    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        QScrollBar *vertical = parts.vertical();
        parts.viewer->gotoPage(2);
        // Starting at half the maximum leaves room for one step either way, so Up and Down are not
        // clamped.
        const int middle = vertical->maximum() / 2;
        vertical->setValue(middle);
        const int step = vertical->singleStep();

        QTest::keyClick(parts.pageBox, Qt::Key(key), modifiers);

        QCOMPARE(parts.viewer->absolutePageNo(), page < 0 ? parts.viewer->pageCount() : page);
        // Turns the position label of the data row into the scroll value the key should leave
        // behind.
        const int expected = position == QStringLiteral("top")           ? 0
                             : position == QStringLiteral("bottom")      ? vertical->maximum()
                             : position == QStringLiteral("middle-step") ? middle - step
                             : position == QStringLiteral("middle+step") ? middle + step
                                                                         : middle;
        QCOMPARE(vertical->value(), expected);
        // Every navigation key leaves the focus in the page box.
        QVERIFY(parts.pageBox->hasFocus());
    });
}

// Per the checks below, SpeedButton6 goes to the last page, 4 to the previous page, 3 to the first
// page and 5 to the next page.
void tst_Preview::speedButtonsMovePages()
{
    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        const int last = parts.viewer->pageCount();
        QTest::mouseClick(parts.button(QStringLiteral("SpeedButton6")), Qt::LeftButton);
        QCOMPARE(parts.viewer->absolutePageNo(), last);
        QCOMPARE(parts.pageBox->value(), double(last));
        QTest::mouseClick(parts.button(QStringLiteral("SpeedButton4")), Qt::LeftButton);
        QCOMPARE(parts.viewer->absolutePageNo(), last - 1);
        QTest::mouseClick(parts.button(QStringLiteral("SpeedButton3")), Qt::LeftButton);
        QCOMPARE(parts.viewer->absolutePageNo(), 1);
        QTest::mouseClick(parts.button(QStringLiteral("SpeedButton5")), Qt::LeftButton);
        QCOMPARE(parts.viewer->absolutePageNo(), 2);
        QCOMPARE(parts.pageBox->text(), QStringLiteral("2"));
        // The buttons leave the focus where it was.
        QVERIFY(parts.pageBox->hasFocus());
        // Paging with the buttons does not generate the report again.
        QCOMPARE(m_generations->count(), 1);
    });
}

void tst_Preview::zoomChoices_data()
{
    // The number of separate Down choices made from the entry the window opens on.
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("item");
    QTest::addColumn<report::Viewer::ZoomSetting>("setting");
    QTest::addColumn<int>("percent"); // 0: fitted, not compared

    using Zoom = report::Viewer::ZoomSetting;
    // One Down from page width selects the whole page; the later rows follow the list order of the
    // combo box.
    QTest::newRow("whole page") << 1 << QStringLiteral("Página Inteira") << Zoom::WholePage << 0;
    QTest::newRow("normal size") << 2 << QStringLiteral("Tamanho Normal") << Zoom::Percentage
                                 << 100;
    QTest::newRow("10%") << 3 << QStringLiteral("10%") << Zoom::Percentage << 10;
    QTest::newRow("25%") << 4 << QStringLiteral("25%") << Zoom::Percentage << 25;
    QTest::newRow("50%") << 5 << QStringLiteral("50%") << Zoom::Percentage << 50;
    QTest::newRow("75%") << 6 << QStringLiteral("75%") << Zoom::Percentage << 75;
    QTest::newRow("100%") << 7 << QStringLiteral("100%") << Zoom::Percentage << 100;
    QTest::newRow("150%") << 8 << QStringLiteral("150%") << Zoom::Percentage << 150;
}

void tst_Preview::zoomChoices()
{
    QFETCH(int, downPresses);
    QFETCH(QString, item);
    QFETCH(report::Viewer::ZoomSetting, setting);
    QFETCH(int, percent);

    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        // Each step down the list is a choice of its own, after which the focus is back in
        // the page box.
        for (int i = 0; i < downPresses; ++i) {
            QTest::keyClick(parts.pageBox, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(parts.zoom->hasFocus());
            QTest::keyClick(parts.zoom, Qt::Key_Down);
            QVERIFY(parts.pageBox->hasFocus());
        }
        QCOMPARE(parts.zoom->currentText(), item);
        QCOMPARE(parts.viewer->zoomSetting(), setting);
        if (percent > 0)
            QCOMPARE(parts.viewer->zoomPercentage(), percent);
        // Changing the zoom does not generate the report again.
        QCOMPARE(m_generations->count(), 1);
    });
}

// Every zoom entry reads whole in its box at the platform's font ("Largura da Página" was cut
// to "Largura da Págir").
void tst_Preview::zoomEntriesReadWhole()
{
    // Runs without showing the window; it only measures the combo box's entries against its edit
    // field.
    TF_Preview window;
    auto *zoom = window.findChild<QComboBox *>(QStringLiteral("AdrockComboBox1"));
    QVERIFY(zoom);
    QStyleOptionComboBox option;
    option.initFrom(zoom);
    option.editable = zoom->isEditable();
    // Asks the widget's style for the edit-field rectangle, using the same options the combo box
    // would paint with.
    const QRect field = zoom->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, zoom);
    // The style draws the entry a pixel inside each side of that field.
    const int room = field.width() - 2;
    for (int i = 0; i < zoom->count(); ++i) {
        const QString entry = zoom->itemText(i);
        // Width of the entry in pixels at the combo box's own font.
        const int needed = zoom->fontMetrics().horizontalAdvance(entry);
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("\"%1\" needs %2 pixels, has %3")
                                                .arg(entry)
                                                .arg(needed)
                                                .arg(room)));
    }
}

void tst_Preview::escapeCloses_data()
{
    QTest::addColumn<QString>("focused");
    QTest::newRow("page box") << QStringLiteral("NumEdit1");
    QTest::newRow("zoom list") << QStringLiteral("AdrockComboBox1");
}

void tst_Preview::escapeCloses()
{
    QFETCH(QString, focused);

    // Read inside the steps, because runPreview closes the window afterwards anyway.
    TF_Preview window;
    bool closedByKey = false;
    runPreview(window, [&](PreviewParts &) {
        auto *target = window.findChild<QWidget *>(focused);
        target->setFocus();
        QVERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_Escape);
        // The window must already be hidden right after the key press.
        closedByKey = !window.isVisible();
    });
    QVERIFY(closedByKey);
}

void tst_Preview::printsFromPreview_data()
{
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("button") << false;
    QTest::newRow("Ctrl+P") << true;
}

void tst_Preview::printsFromPreview()
{
    QFETCH(bool, byShortcut);

    // The spool folder lives for the whole test, so the PDF written by printing can be counted
    // after the window closes.
    const testsupport::SpoolFolder spool;
    QVERIFY(spool.isValid());
    // With the print dialog off, printing goes straight to the spool without asking.
    m_fixture->report.setShowPrintDialog(false);

    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        parts.viewer->gotoPage(2);
        if (byShortcut)
            QTest::keyClick(parts.pageBox, Qt::Key_P, Qt::ControlModifier);
        else
            QTest::mouseClick(parts.button(QStringLiteral("B_Imprime")), Qt::LeftButton);
        // Printing leaves the preview open and on the page it was showing.
        QVERIFY(window.isVisible());
        QCOMPARE(parts.viewer->absolutePageNo(), 2);
    });

    const QStringList written = spool.files({QStringLiteral("*.pdf")});
    QCOMPARE(written.size(), 1);
    // The user is told where the report went.
    QCOMPARE(m_dialogs->count(), 1);
    // The recorded dialog's text includes the path of the spooled file.
    QVERIFY(m_dialogs->last().text.contains(written.first()));
    // Printing used the printer device and gave the report back its screen device.
    QCOMPARE(m_fixture->report.deviceType(), report::screenDeviceName);
    // The report's current page is still the page being previewed when printing started.
    QCOMPARE(m_fixture->report.currentPage(), 2);
}

// showReport opens the global F_Preview window itself; after Escape that pointer is cleared, and
// the report can still be printed on its own.
void tst_Preview::showReportReleasesWindow()
{
    bool wasOpen = false;
    // Returns whatever F_Preview holds when driveModal looks, so it finds the window that
    // showReport creates.
    testsupport::driveModal([]() -> QWidget * { return F_Preview; },
                            [&] { TF_Preview::showReport(&m_fixture->report); },
                            [&](QWidget &window) {
                                wasOpen = window.isVisible();
                                QTest::keyClick(&window, Qt::Key_Escape);
                            });
    QVERIFY(wasOpen);
    QCOMPARE(F_Preview, nullptr);
    QCOMPARE(m_generations->count(), 1);
    // The report outlives its window and prints without it.
    const testsupport::SpoolFolder spool;
    QVERIFY(spool.isValid());
    m_fixture->report.setDeviceType(report::printerDeviceName);
    m_fixture->report.setShowPrintDialog(false);
    // Prints directly on the printer device with no preview, which must spool one PDF.
    QCOMPARE(report::print(m_fixture->report).outcome, report::PrintResult::Outcome::Spooled);
    QCOMPARE(spool.files({QStringLiteral("*.pdf")}).size(), 1);
}

// A null pipeline makes generation fail. The window shows one error dialog, has zero pages and
// stays open.
void tst_Preview::generationFailureIsReported()
{
    // Without rows to read the report cannot be generated.
    m_fixture->report.setPipeline(nullptr);
    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        QCOMPARE(m_dialogs->count(), 1);
        QCOMPARE(m_dialogs->last().type, ui::MessageType::Error);
        QCOMPARE(parts.viewer->pageCount(), 0);
        QVERIFY(window.isVisible());
        // Not generated yet, so the next visit to the page box tries again.
        QTest::keyClick(parts.pageBox, Qt::Key_Tab);
        QTest::keyClick(parts.zoom, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(m_dialogs->count(), 2);
    });
}

void tst_Preview::menuEntries_data()
{
    // Index of the action in PopupMenu1; there are six in all.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("Imprime1") << 0 << QStringLiteral("Imprime1") << QStringLiteral("Imprime")
                              << QKeySequence(Qt::CTRL | Qt::Key_P);
    // An empty caption in the data marks a separator with no shortcut.
    QTest::newRow("N1") << 1 << QStringLiteral("N1") << QString() << QKeySequence();
    QTest::newRow("Irparapgina1") << 2 << QStringLiteral("Irparapgina1")
                                  << QStringLiteral("Ir para página ...")
                                  << QKeySequence(Qt::CTRL | Qt::Key_G);
    QTest::newRow("Zoom1") << 3 << QStringLiteral("Zoom1") << QStringLiteral("Zoom")
                           << QKeySequence(Qt::CTRL | Qt::Key_Z);
    QTest::newRow("N3") << 4 << QStringLiteral("N3") << QString() << QKeySequence();
    QTest::newRow("Sair1") << 5 << QStringLiteral("Sair1") << QStringLiteral("Sair")
                           << QKeySequence(Qt::Key_Escape);
}

void tst_Preview::menuEntries()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);

    TF_Preview window;
    auto *menu = window.findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    QVERIFY(menu);
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 6);
    QAction *entry = entries.at(index);
    QCOMPARE(entry->objectName(), name);
    // Separators are exactly the entries whose expected caption is empty.
    QCOMPARE(entry->isSeparator(), caption.isEmpty());
    if (!caption.isEmpty())
        QCOMPARE(entry->text(), caption);
    QCOMPARE(entry->shortcut(), shortcut);
}

void tst_Preview::exportOnlyWithADataSet_data()
{
    // Chooses between a direct TF_Preview and the preview opened by TF_Print_Form5::Preview; the
    // two are combined with or without rows.
    QTest::addColumn<bool>("throughTheForm");
    QTest::addColumn<bool>("withDataSet");

    QTest::newRow("a report") << false << false;
    QTest::newRow("a report and its rows") << false << true;
    QTest::newRow("a report form's preview") << true << false;
    QTest::newRow("a report form's preview with the rows") << true << true;
}

// "Exportar" stands beside "Imprime" when the caller gives the rows the report reads; a preview
// given only a report looks as it always did.
void tst_Preview::exportOnlyWithADataSet()
{
    QFETCH(bool, throughTheForm);
    QFETCH(bool, withDataSet);

    db::Query rows;
    db::Query *dataSet = withDataSet ? &rows : nullptr;
    // Shared by both routes; it takes a QWidget because driveModal with a getter hands over the
    // window as one.
    const auto check = [&](QWidget &window) {
        const PreviewParts parts(static_cast<TF_Preview *>(&window));
        QToolButton *exportar = parts.button(QStringLiteral("B_Exportar"));
        QVERIFY(exportar);
        // The button always exists; it is visible only when rows were given.
        QCOMPARE(exportar->isVisible(), withDataSet);
        if (!withDataSet)
            return;
        QCOMPARE(exportar->text(), QStringLiteral("&Exportar"));
        QCOMPARE(exportar->toolTip(), QStringLiteral("Exportar o relatório"));
        // Right after "Imprime", before the divider of the paging group.
        const QRect imprime = parts.button(QStringLiteral("B_Imprime"))->geometry();
        const QRect divider = window.findChild<QWidget *>(QStringLiteral("ToolButton7"))
                                  ->geometry();
        // Must sit strictly right of Imprime and left of ToolButton7, on the same top edge and at
        // the same size.
        QCOMPARE_GT(exportar->geometry().left(), imprime.right());
        QCOMPARE_LT(exportar->geometry().right(), divider.left());
        QCOMPARE(exportar->geometry().top(), imprime.top());
        QCOMPARE(exportar->size(), imprime.size());
    };
    if (throughTheForm) {
        // The form opens the global F_Preview; once it is closed that pointer must be null again.
        TF_Print_Form5 form;
        testsupport::driveModal([]() -> QWidget * { return F_Preview; },
                                [&] { form.Preview(&form, m_fixture->report, dataSet); }, check);
        QCOMPARE(F_Preview, nullptr);
    } else {
        TF_Preview window;
        runPreview(
            window, [&](PreviewParts &) { check(window); }, dataSet);
    }
}

// "Exportar" opens the export dialog for the report shown and its rows; its PDF is the report,
// and the report comes back with the output it had, so the preview's "Imprime" and the caller's
// next run find it as before.
void tst_Preview::exportsTheShownReport()
{
    // Clears the export-dialog factory, registers the real dialog, and restores the earlier
    // factory when the test leaves by any path.
    const TF_Print_Form5::RelatorioExportarFactory previous
        = TF_Print_Form5::setRelatorioExportarFactory({});
    registerRelatorioExportar();
    const auto restoreFactory = qScopeGuard(
        [&previous] { TF_Print_Form5::setRelatorioExportarFactory(previous); });
    // A distinct output name, so the test can check that exporting puts it back.
    m_fixture->report.setOutputFileName(QStringLiteral("anterior.pdf"));
    QTemporaryDir dir;
    // Given without an extension; the PDF is later read at this path plus .pdf.
    const QString pdf = dir.filePath(QStringLiteral("linhas"));
    // The PDF route reads the report alone; the rows are only handed on.
    db::Query rows;

    TF_Preview window;
    bool handedOn = false;
    int pagesShown = 0;
    runPreview(
        window,
        [&](PreviewParts &parts) {
            pagesShown = parts.viewer->pageCount();
            // A nested modal run drives the export dialog, F_RelatorioExportar, that B_Exportar
            // opens from inside the preview.
            testsupport::driveModal([]() -> QWidget * { return F_RelatorioExportar; },
                                    [&] {
                                        QTest::mouseClick(parts.button(
                                                              QStringLiteral("B_Exportar")),
                                                          Qt::LeftButton);
                                    },
                                    [&](QWidget &shown) {
                                        auto &dialog = static_cast<TF_RelatorioExportar &>(shown);
                                        // The dialog must hold the very rows and report that the
                                        // preview was given.
                                        handedOn = dialog.Q_Registro == &rows
                                                   && dialog.ppRelatorio == &m_fixture->report;
                                        // Picks the export choice at index 1 and the target path;
                                        // the PDF read after the run depends on this choice.
                                        dialog.cxComboFormaExportar->setCurrentIndex(1);
                                        dialog.caminho->setText(pdf);
                                        dialog.B_Localiza->click();
                                    });
            QVERIFY(window.isVisible());
            // Exporting leaves the preview open with the same pages it showed.
            QCOMPARE(parts.viewer->pageCount(), pagesShown);
        },
        &rows);

    QVERIFY(handedOn);
    // Exactly one message was shown, and it is the success notice.
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Relatório exportado com sucesso")});
    const QStringList pages = pdftools::pageTexts(pdf + QStringLiteral(".pdf"));
    // The exported PDF has as many pages as the preview showed.
    QCOMPARE(pages.size(), pagesShown);
    QVERIFY2(pages.first().contains(QStringLiteral("Linhas numeradas")), qPrintable(pages.first()));
    // After exporting, the report is back on the screen device with its earlier output name and
    // its print dialog on.
    QCOMPARE(m_fixture->report.deviceType(), report::screenDeviceName);
    QCOMPARE(m_fixture->report.outputFileName(), QStringLiteral("anterior.pdf"));
    QVERIFY(m_fixture->report.showPrintDialog());
}

// Defines main, which runs every private slot of tst_Preview, including the slots defined below
// it.
QTEST_MAIN(tst_Preview)
void tst_Preview::showsTheFirstPagesAtOnce()
{
    useLongReport();
    TF_Preview window;
    auto *viewer = window.findChild<report::Viewer *>(QStringLiteral("ppViewer1"));
    QStringList statuses;
    // Collects every status text the viewer reports, including those from while the layout is
    // still running.
    connect(viewer, &report::Viewer::statusChanged, this,
            [&] { statuses.append(viewer->statusText()); });
    int pages = 0;
    runPreview(window, [&](PreviewParts &parts) {
        // The user waits for the rest; a bound on turns of the loop, not a timing.
        for (int turn = 0; parts.viewer->isGenerating() && turn < 100000; ++turn)
            QCoreApplication::processEvents();
        QVERIFY(!parts.viewer->isGenerating());
        // Printing is enabled, on the button and on the menu action, only once the layout has
        // ended.
        QVERIFY(parts.button(QStringLiteral("B_Imprime"))->isEnabled());
        QVERIFY(window.findChild<QAction *>(QStringLiteral("Imprime1"))->isEnabled());
        pages = parts.viewer->pageCount();
        // Once the layout ends the status text loses its generating suffix.
        QCOMPARE(parts.status->text(), QStringLiteral("Página 1 de %1").arg(pages));
    });
    QVERIFY(pages > 3 * report::Viewer::pagesLaidOutAtOnce);
    // Laying out in batches still counts as a single generation.
    QCOMPARE(m_generations->count(), 1);
    // Page 1 was on the screen before the rest had been laid out.
    QVERIFY2(statuses.contains(QStringLiteral("Página 1 de %1 (gerando o relatório...)")
                                   .arg(report::Viewer::pagesLaidOutAtOnce)),
             qPrintable(statuses.join(u'|')));
}

// While the layout runs, printing is disabled and Ctrl+P does nothing; closing with B_Sair stops
// the layout and frees its document.
void tst_Preview::printingWaitsAndSairStopsTheLayout()
{
    useLongReport();
    const testsupport::SpoolFolder spool;
    QVERIFY(spool.isValid());
    m_fixture->report.setShowPrintDialog(false);
    TF_Preview window;
    // A weak pointer, so the test watches the document's lifetime without keeping it alive.
    std::weak_ptr<const report::Document> pages;
    runPreview(window, [&](PreviewParts &parts) {
        // However far the first run got, a new one is under way once this returns.
        parts.viewer->stopGenerating();
        parts.viewer->startGenerating();
        QVERIFY(parts.viewer->isGenerating());
        QVERIFY(!parts.button(QStringLiteral("B_Imprime"))->isEnabled());
        QVERIFY(!parts.button(QStringLiteral("B_Exportar"))->isEnabled());
        QVERIFY(!window.findChild<QAction *>(QStringLiteral("Imprime1"))->isEnabled());
        QTest::keyClick(parts.pageBox, Qt::Key_P, Qt::ControlModifier);
        // No PDF is spooled while the layout is still running.
        QVERIFY(spool.files({QStringLiteral("*.pdf")}).isEmpty());
        // Taken while the layout runs; it must still be alive before the window closes.
        pages = parts.viewer->document();
        QVERIFY(!pages.expired());
        QTest::mouseClick(parts.button(QStringLiteral("B_Sair")), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    });
    // Closing the window stopped the layout and freed what it had laid out.
    QVERIFY(pages.expired());
    // Two generations: the one from showing the window and the restart above.
    QCOMPARE(m_generations->count(), 2);
    // The ignored Ctrl+P shows no dialog.
    QCOMPARE(m_dialogs->count(), 0);
}

#include "tst_Preview.moc"
