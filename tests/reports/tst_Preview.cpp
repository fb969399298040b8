#include "reports/framework/U_Preview.h"

#include "lookup/NumEdit.h"
#include "platform/format/FormatSettings.h"
#include "platform/report/devices/PrinterDevice.h"
#include "platform/report/devices/Viewer.h"
#include "platform/report/model/DataText.h"
#include "platform/report/model/Label.h"
#include "platform/report/model/MemoryPipeline.h"
#include "platform/report/model/Report.h"
#include "platform/ui/DialogRecorder.h"
#include "support/ModalWindow.h"
#include "support/SpoolFolder.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// A report of `rows` numbered lines, 10 mm each under a 20 mm header: several pages.
struct NumberedReport
{
    explicit NumberedReport(int rows)
        : pipeline(QStringList{u"NUMERO"_qs})
    {
        for (int i = 1; i <= rows; ++i)
            pipeline.addRow({i});
        report.setPipeline(&pipeline);
        report.header()->setHeight(20);
        report.header()->add<report::Label>(u"ppTitulo"_qs)->setText(u"Linhas numeradas"_qs);
        report.header()->element(u"ppTitulo"_qs)->setGeometry(0, 5, 100, 6);
        report.detail()->setHeight(10);
        auto *number = report.detail()->add<report::DataText>(u"ppNumero"_qs);
        number->setField(u"NUMERO"_qs);
        number->setGeometry(0, 2, 40, 6);
        report.setDeviceType(report::screenDeviceName);
    }

    report::MemoryPipeline pipeline;
    report::Report report;
};

// The parts of the window the tests drive, found by their names.
struct PreviewParts
{
    explicit PreviewParts(TF_Preview *window)
        : window(window)
        , pageBox(window->findChild<TNumEdit *>(u"NumEdit1"_qs))
        , zoom(window->findChild<QComboBox *>(u"AdrockComboBox1"_qs))
        , viewer(window->findChild<report::Viewer *>(u"ppViewer1"_qs))
        , status(window->findChild<QLabel *>(u"L_Status"_qs))
    {}

    QScrollBar *vertical() const { return viewer->verticalScrollBar(); }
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
    void escapeCloses_data();
    void escapeCloses();
    void printsFromPreview_data();
    void printsFromPreview();
    void showReportReleasesWindow();
    void generationFailureIsReported();
    void menuEntries_data();
    void menuEntries();

private:
    // Shows the preview of the fixture's report modally and runs `whileOpen` inside it once the
    // window is active; closes the window afterwards if the steps did not.
    void runPreview(TF_Preview &window, const std::function<void(PreviewParts &)> &whileOpen);

    std::unique_ptr<NumberedReport> m_fixture;
    std::unique_ptr<QSignalSpy> m_generations;
    std::unique_ptr<ui::DialogRecorder> m_dialogs;
};

void tst_Preview::initTestCase()
{
    auto &settings = format::FormatSettings::instance();
    settings.setDecimalSeparator(u',');
    settings.setThousandSeparator(u'.');
}

void tst_Preview::init()
{
    m_dialogs = std::make_unique<ui::DialogRecorder>();
    m_fixture = std::make_unique<NumberedReport>(100);
    m_generations = std::make_unique<QSignalSpy>(&m_fixture->report, &report::Report::beforePrint);
}

void tst_Preview::cleanup()
{
    m_generations.reset();
    m_fixture.reset();
    m_dialogs.reset();
}

void tst_Preview::runPreview(TF_Preview &window,
                             const std::function<void(PreviewParts &)> &whileOpen)
{
    testsupport::driveModal<TF_Preview>(
        window, [&] { window.Execute(&m_fixture->report); },
        [&](TF_Preview &) {
            PreviewParts parts(&window);
            whileOpen(parts);
        });
}

void tst_Preview::opensAtPageWidthOnPageOne()
{
    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        QCOMPARE(window.objectName(), u"F_Preview"_qs);
        QCOMPARE(window.windowTitle(), u"Visualização"_qs);
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        QCOMPARE(m_generations->count(), 1);
        QVERIFY(parts.pageBox->hasFocus());
        QCOMPARE(parts.viewer->zoomSetting(), report::Viewer::ZoomSetting::PageWidth);
        QCOMPARE(parts.zoom->currentText(), u"Largura da Página"_qs);
        QVERIFY(parts.viewer->pageCount() >= 3);
        QCOMPARE(parts.viewer->absolutePageNo(), 1);
        QCOMPARE(parts.pageBox->text(), u"1"_qs);
        QCOMPARE(parts.pageBox->selectedText(), u"1"_qs);
        QVERIFY(parts.status->text() != u"..."_qs);
        QCOMPARE(parts.status->text(), parts.viewer->statusText());
    });
}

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
    QCOMPARE(m_generations->count(), 1);

    // The same window shown again generates again, once.
    runPreview(window, [&](PreviewParts &parts) {
        QVERIFY(parts.pageBox->hasFocus());
        QCOMPARE(m_generations->count(), 2);
        QCOMPARE(parts.zoom->currentText(), u"Largura da Página"_qs);
    });
    QCOMPARE(m_generations->count(), 2);
}

void tst_Preview::pageBoxGoesToTypedPage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leavingKey");
    QTest::addColumn<bool>("lastPage");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("focusStays");

    QTest::newRow("Enter") << u"3"_qs << int(Qt::Key_Return) << false << 3 << true;
    QTest::newRow("keypad Enter") << u"2"_qs << int(Qt::Key_Enter) << false << 2 << true;
    QTest::newRow("Tab") << u"3"_qs << int(Qt::Key_Tab) << false << 3 << false;
    QTest::newRow("beyond the last page") << u"99"_qs << int(Qt::Key_Return) << true << 0 << true;
    QTest::newRow("zero") << u"0"_qs << int(Qt::Key_Return) << false << 1 << true;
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
        const int expected = lastPage ? parts.viewer->pageCount() : page;
        QSignalSpy pageChanges(parts.viewer, &report::Viewer::pageChanged);
        // The box's text is all selected on entry, so typing replaces it.
        QTest::keyClicks(parts.pageBox, typed);
        QCOMPARE(parts.pageBox->text(), typed);
        QTest::keyClick(parts.pageBox, Qt::Key(leavingKey));
        QCOMPARE(pageChanges.count(), 1);
        QCOMPARE(parts.viewer->absolutePageNo(), expected);
        QCOMPARE(parts.pageBox->value(), double(expected));
        QCOMPARE(parts.pageBox->hasFocus(), focusStays);
    });
}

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
            expected = std::min(expected + stride, bottom);
            QCOMPARE(vertical->value(), expected);
            QCOMPARE(parts.viewer->absolutePageNo(), 1);
        }
        QTest::keyClick(parts.pageBox, Qt::Key_PageDown);
        QCOMPARE(parts.viewer->absolutePageNo(), 2);
        QCOMPARE(vertical->value(), 0);
        QCOMPARE(parts.pageBox->text(), u"2"_qs);
        QVERIFY(parts.pageBox->hasFocus());
    });
}

void tst_Preview::pageUpAtTopShowsPriorPageBottom()
{
    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        QScrollBar *vertical = parts.vertical();
        const int stride = 10 * vertical->singleStep();
        parts.viewer->gotoPage(3);
        vertical->setValue(stride + 5);

        QTest::keyClick(parts.pageBox, Qt::Key_PageUp);
        QCOMPARE(vertical->value(), 5);
        QTest::keyClick(parts.pageBox, Qt::Key_PageUp);
        QCOMPARE(vertical->value(), 0);
        QCOMPARE(parts.viewer->absolutePageNo(), 3);
        QTest::keyClick(parts.pageBox, Qt::Key_PageUp);
        QCOMPARE(parts.viewer->absolutePageNo(), 2);
        QCOMPARE(vertical->value(), vertical->maximum());
        QCOMPARE(parts.pageBox->text(), u"2"_qs);
    });
}

void tst_Preview::navigationKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("page");         // -1: the last page
    QTest::addColumn<QString>("position"); // top, bottom, middle, middle-step, middle+step

    const Qt::KeyboardModifiers none;
    QTest::newRow("End") << int(Qt::Key_End) << none << 2 << u"bottom"_qs;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier)
                              << -1 << u"middle"_qs;
    QTest::newRow("Ctrl+Shift+End")
        << int(Qt::Key_End) << (Qt::ControlModifier | Qt::ShiftModifier) << 2 << u"bottom"_qs;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << 2 << u"top"_qs;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << 1 << u"middle"_qs;
    QTest::newRow("Ctrl+Alt+Home")
        << int(Qt::Key_Home) << (Qt::ControlModifier | Qt::AltModifier) << 2 << u"top"_qs;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << 2 << u"middle-step"_qs;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << 2 << u"middle+step"_qs;
    QTest::newRow("other key") << int(Qt::Key_5) << none << 2 << u"middle"_qs;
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
        const int middle = vertical->maximum() / 2;
        vertical->setValue(middle);
        const int step = vertical->singleStep();

        QTest::keyClick(parts.pageBox, Qt::Key(key), modifiers);

        QCOMPARE(parts.viewer->absolutePageNo(), page < 0 ? parts.viewer->pageCount() : page);
        const int expected = position == u"top"_qs           ? 0
                             : position == u"bottom"_qs      ? vertical->maximum()
                             : position == u"middle-step"_qs ? middle - step
                             : position == u"middle+step"_qs ? middle + step
                                                             : middle;
        QCOMPARE(vertical->value(), expected);
        QVERIFY(parts.pageBox->hasFocus());
    });
}

void tst_Preview::speedButtonsMovePages()
{
    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        const int last = parts.viewer->pageCount();
        QTest::mouseClick(parts.button(u"SpeedButton6"_qs), Qt::LeftButton);
        QCOMPARE(parts.viewer->absolutePageNo(), last);
        QCOMPARE(parts.pageBox->value(), double(last));
        QTest::mouseClick(parts.button(u"SpeedButton4"_qs), Qt::LeftButton);
        QCOMPARE(parts.viewer->absolutePageNo(), last - 1);
        QTest::mouseClick(parts.button(u"SpeedButton3"_qs), Qt::LeftButton);
        QCOMPARE(parts.viewer->absolutePageNo(), 1);
        QTest::mouseClick(parts.button(u"SpeedButton5"_qs), Qt::LeftButton);
        QCOMPARE(parts.viewer->absolutePageNo(), 2);
        QCOMPARE(parts.pageBox->text(), u"2"_qs);
        // The buttons leave the focus where it was.
        QVERIFY(parts.pageBox->hasFocus());
        QCOMPARE(m_generations->count(), 1);
    });
}

void tst_Preview::zoomChoices_data()
{
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("item");
    QTest::addColumn<report::Viewer::ZoomSetting>("setting");
    QTest::addColumn<int>("percent"); // 0: fitted, not compared

    using Zoom = report::Viewer::ZoomSetting;
    QTest::newRow("whole page") << 1 << u"Página Inteira"_qs << Zoom::WholePage << 0;
    QTest::newRow("normal size") << 2 << u"Tamanho Normal"_qs << Zoom::Percentage << 100;
    QTest::newRow("10%") << 3 << u"10%"_qs << Zoom::Percentage << 10;
    QTest::newRow("25%") << 4 << u"25%"_qs << Zoom::Percentage << 25;
    QTest::newRow("50%") << 5 << u"50%"_qs << Zoom::Percentage << 50;
    QTest::newRow("75%") << 6 << u"75%"_qs << Zoom::Percentage << 75;
    QTest::newRow("100%") << 7 << u"100%"_qs << Zoom::Percentage << 100;
    QTest::newRow("150%") << 8 << u"150%"_qs << Zoom::Percentage << 150;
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
        QCOMPARE(m_generations->count(), 1);
    });
}

void tst_Preview::escapeCloses_data()
{
    QTest::addColumn<QString>("focused");
    QTest::newRow("page box") << u"NumEdit1"_qs;
    QTest::newRow("zoom list") << u"AdrockComboBox1"_qs;
}

void tst_Preview::escapeCloses()
{
    QFETCH(QString, focused);

    TF_Preview window;
    bool closedByKey = false;
    runPreview(window, [&](PreviewParts &) {
        auto *target = window.findChild<QWidget *>(focused);
        target->setFocus();
        QVERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_Escape);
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

    const testsupport::SpoolFolder spool;
    QVERIFY(spool.isValid());
    m_fixture->report.setShowPrintDialog(false);

    TF_Preview window;
    runPreview(window, [&](PreviewParts &parts) {
        parts.viewer->gotoPage(2);
        if (byShortcut)
            QTest::keyClick(parts.pageBox, Qt::Key_P, Qt::ControlModifier);
        else
            QTest::mouseClick(parts.button(u"B_Imprime"_qs), Qt::LeftButton);
        QVERIFY(window.isVisible());
        QCOMPARE(parts.viewer->absolutePageNo(), 2);
    });

    const QStringList written = spool.files({u"*.pdf"_qs});
    QCOMPARE(written.size(), 1);
    // The user is told where the report went.
    QCOMPARE(m_dialogs->count(), 1);
    QVERIFY(m_dialogs->last().text.contains(written.first()));
    // Printing used the printer device and gave the report back its screen device.
    QCOMPARE(m_fixture->report.deviceType(), report::screenDeviceName);
    QCOMPARE(m_fixture->report.currentPage(), 2);
}

void tst_Preview::showReportReleasesWindow()
{
    bool wasOpen = false;
    testsupport::driveModal([]() -> QWidget * { return F_Preview; },
                            [&] { TF_Preview::showReport(&m_fixture->report); },
                            [&](QWidget &window) {
                                wasOpen = window.isVisible();
                                QTest::keyClick(&window, Qt::Key_Escape);
                            });
    QVERIFY(wasOpen);
    QCOMPARE(F_Preview, nullptr);
    QCOMPARE(m_generations->count(), 1);
    // The viewer let go of the report with the window.
    QCOMPARE(m_fixture->report.screen(), nullptr);
}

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
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("Imprime1") << 0 << u"Imprime1"_qs << u"Imprime"_qs
                              << QKeySequence(Qt::CTRL | Qt::Key_P);
    QTest::newRow("N1") << 1 << u"N1"_qs << QString() << QKeySequence();
    QTest::newRow("Irparapgina1") << 2 << u"Irparapgina1"_qs << u"Ir para página ..."_qs
                                  << QKeySequence(Qt::CTRL | Qt::Key_G);
    QTest::newRow("Zoom1") << 3 << u"Zoom1"_qs << u"Zoom"_qs << QKeySequence(Qt::CTRL | Qt::Key_Z);
    QTest::newRow("N3") << 4 << u"N3"_qs << QString() << QKeySequence();
    QTest::newRow("Sair1") << 5 << u"Sair1"_qs << u"Sair"_qs << QKeySequence(Qt::Key_Escape);
}

void tst_Preview::menuEntries()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);

    TF_Preview window;
    auto *menu = window.findChild<QMenu *>(u"PopupMenu1"_qs);
    QVERIFY(menu);
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 6);
    QAction *entry = entries.at(index);
    QCOMPARE(entry->objectName(), name);
    QCOMPARE(entry->isSeparator(), caption.isEmpty());
    if (!caption.isEmpty())
        QCOMPARE(entry->text(), caption);
    QCOMPARE(entry->shortcut(), shortcut);
}

QTEST_MAIN(tst_Preview)
#include "tst_Preview.moc"
