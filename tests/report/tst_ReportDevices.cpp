/*
 * Tests how a laid-out report reaches its output devices: a PDF file, and a printer that spools a
 * PDF into a folder when no printer is used. SampleReport builds the same three-page report for
 * each test, and every test runs it through report::print or report::generate with
 * report::printDocument, then reads the output back with the PDF helpers. initTestCase forces
 * spooling and points the spool folder into m_dir, and init empties that folder before each test.
 * spoolFolderIsTheUsersOwn points the spool folder elsewhere and puts it back through a scope
 * guard, so later tests see the shared folder again.
 */
#include "ReportFixture.h"
#include "support/PdfTools.h"

#include "platform/report/devices/PdfFileDevice.h"
#include "platform/report/devices/Print.h"
#include "platform/report/devices/PrinterDevice.h"
#include "platform/report/fill/Layout.h"
#include "platform/report/model/Image.h"
#include "platform/report/model/ReportError.h"

#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace report;
using fixture::rowText;
using pdftools::pageTexts;
using pdftools::qpdfAccepts;

namespace {

// Sixty rows over three pages, with a weight column and a dated footer.
class SampleReport
{
public:
    // Rows are laid out 25 to a page, so the 60 rows fill pages of 25, 25 and 10; row i weighs
    // 1000 + i/8, e.g. row 1 is 1000.125 and row 60 is 1007.5.
    SampleReport()
    {
        pipeline.setFieldNames({QStringLiteral("ROW_TEXT"), QStringLiteral("W")});
        for (int i = 1; i <= 60; ++i)
            pipeline.addRow({rowText(i), 1000.0 + i / 8.0});
        fixture::setUpPage(report);
        fixture::addDetail(report);
        fixture::addWeight(report);
        auto *moment = report.footer()->add<SystemText>(QStringLiteral("sysDate"),
                                                        SystemText::Variable::PrintDateTime);
        moment->setGeometry(60, 2, 40, 4);
        // A fixed print time keeps the footer text predictable, so tests can look for "15/12/2026
        // 06:05" on every page.
        report.setPrintDateTime(QDateTime(QDate(2026, 12, 15), QTime(6, 5)));
        report.setPipeline(&pipeline);
        // Counts beforePrint emissions, so tests can check the hook runs once per print and not at
        // all when printing fails early.
        QObject::connect(&report, &Report::beforePrint, [this] { ++hookCalls; });
    }

    // Declared before report, so it is destroyed after it; the report holds a pointer to this
    // pipeline.
    MemoryPipeline pipeline;
    Report report;
    int hookCalls = 0;
};

} // namespace

// Test slots run in declaration order, each after init, and share m_dir and the static
// PrinterDevice settings.
class tst_ReportDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void pdfFileReadsBack();
    void pdfFilePainterWhereNeeded_data();
    void pdfFilePainterWhereNeeded();
    void pdfFilePageRange();
    void printerWithoutPrinterSpools();
    void spoolFolderIsTheUsersOwn_data();
    void spoolFolderIsTheUsersOwn();
    void pdfFileFailures_data();
    void pdfFileFailures();
    void pdfFileRefusesWhatIsNoPlainFile();
    void pdfFileReplacesExisting();
    void pageRange();
    void pictureStoredOnce();
    void deviceNames_data();
    void deviceNames();

private:
    // Holds the output files and the default spool folder for the whole run; removed with the test
    // object.
    QTemporaryDir m_dir;
};

void tst_ReportDevices::initTestCase()
{
    fixture::pinFormats();
    QVERIFY(m_dir.isValid());
    // The same behaviour whether or not the machine running the tests has a printer.
    PrinterDevice::setForceSpool(true);
    // Static setting, so every later PrinterDevice run spools here unless a test changes it and
    // restores it.
    PrinterDevice::setSpoolDirectory(m_dir.filePath(QStringLiteral("spool")));
}

void tst_ReportDevices::init()
{
    // Each test starts with no spool folder, so the device must create it and file-name checks do
    // not see earlier runs.
    QDir(m_dir.filePath(QStringLiteral("spool"))).removeRecursively();
}

void tst_ReportDevices::pdfFileReadsBack()
{
    SampleReport sample;
    const QString path = m_dir.filePath(QStringLiteral("sample.pdf"));
    sample.report.setDeviceType(QStringLiteral("PDFFile"));
    sample.report.setOutputFileName(path);
    sample.report.setShowPrintDialog(false);

    QList<int> progress;
    const PrintResult result = report::print(sample.report,
                                             [&progress](int pages) { progress.append(pages); });
    // The callback gets the count of pages done after each page, so three pages give 1, 2, 3.
    QCOMPARE(progress, (QList<int>{1, 2, 3}));
    QCOMPARE(result.outcome, PrintResult::Outcome::FileWritten);
    QCOMPARE(result.pageCount, 3);
    // The result reports the absolute path even though the file name given was already built from
    // m_dir.
    QCOMPARE(result.filePath, QFileInfo(path).absoluteFilePath());
    QVERIFY(result.message.isEmpty());
    QCOMPARE(sample.hookCalls, 1);
    QVERIFY(qpdfAccepts(path));

    const QStringList pages = pageTexts(path);
    QCOMPARE(pages.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString &text = pages.at(page - 1);
        QVERIFY(text.contains(QStringLiteral("HEAD")));
        QVERIFY(text.contains(QStringLiteral("Página:")));
        QVERIFY(text.contains(QStringLiteral("15/12/2026 06:05")));
        // Requiring a word boundary after the number stops "Página: 1" from matching the text of a
        // page numbered 10 or more.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Página:\\s+%1\\b").arg(page))));
        // The same rows on the same page as in the laid-out document.
        for (int row = 1; row <= 60; ++row)
            QCOMPARE(text.contains(rowText(row)), (row - 1) / 25 + 1 == page);
    }
    // Row 1 weighs 1000.125 and row 60 weighs 1007.5; the checks expect them with a dot between
    // thousands and a comma before the decimals.
    QVERIFY(pages.at(0).contains(QStringLiteral("1.000,125")));
    QVERIFY(pages.at(2).contains(QStringLiteral("1.007,500")));
}

void tst_ReportDevices::pdfFilePainterWhereNeeded_data()
{
    QTest::addColumn<int>("special"); // the row whose text the direct writer cannot draw

    // Row 3 is on page 1, row 40 on page 2 after page 1 was written, and row 60 is the final row
    // of page 3.
    QTest::newRow("on the first page") << 3;
    QTest::newRow("after a page was written") << 40;
    QTest::newRow("on the last row") << 60;
}

// The pages are written as they are laid out; one that needs the painter, wherever it comes,
// still gives the whole report, with the hook run once.
void tst_ReportDevices::pdfFilePainterWhereNeeded()
{
    QFETCH(int, special);
    // Two characters after "Lote" that the direct writer cannot draw, so the page holding this row
    // needs the painter.
    const QString lot = QStringLiteral("Lote \u05D0\u05D1");
    SampleReport sample;
    sample.pipeline.clear();
    for (int i = 1; i <= 60; ++i)
        sample.pipeline.addRow({i == special ? lot : rowText(i), 1000.0 + i / 8.0});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("painted.pdf"));
    sample.report.setDeviceType(QStringLiteral("PDFFile"));
    sample.report.setOutputFileName(path);

    const PrintResult result = report::print(sample.report);
    QCOMPARE(result.outcome, PrintResult::Outcome::FileWritten);
    QCOMPARE(result.pageCount, 3);
    QCOMPARE(sample.hookCalls, 1);
    QVERIFY(qpdfAccepts(path));
    const QStringList pages = pageTexts(path);
    QCOMPARE(pages.size(), 3);
    for (int row = 1; row <= 60; ++row) {
        // Zero-based page index: row 40 gives 39 / 25 = 1, the second page.
        const int page = (row - 1) / 25;
        QVERIFY(pages.at(page).contains(row == special ? QStringLiteral("Lote") : rowText(row)));
    }
    // Only the finished PDF is left in the folder, hidden files included, so no temporary or
    // partial output stays behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("painted.pdf")});
}

void tst_ReportDevices::pdfFilePageRange()
{
    SampleReport sample;
    const QString path = m_dir.filePath(QStringLiteral("range.pdf"));
    sample.report.setDeviceType(QStringLiteral("PDFFile"));
    sample.report.setOutputFileName(path);
    // Starts from the report's own output settings and limits them to page 2 alone.
    OutputSettings settings = OutputSettings::of(sample.report);
    settings.pages.addPage(2);

    const PrintResult result = report::print(sample.report, settings);
    // pageCount counts every laid-out page, 3, even though the file holds only the one asked for.
    QCOMPARE(result.pageCount, 3);
    const QStringList pages = pageTexts(path);
    QCOMPARE(pages.size(), 1);
    // Page 2 holds rows 26 to 50; rows 25 and 51 sit on the pages before and after it.
    QVERIFY(pages.at(0).contains(rowText(26)) && pages.at(0).contains(rowText(50)));
    QVERIFY(!pages.at(0).contains(rowText(25)) && !pages.at(0).contains(rowText(51)));
}

void tst_ReportDevices::printerWithoutPrinterSpools()
{
    SampleReport sample;
    sample.report.setDeviceType(QStringLiteral("printer"));
    sample.report.setShowPrintDialog(true); // no dialog without a printer to choose

    const PrintResult printed = report::print(sample.report);
    QCOMPARE(printed.outcome, PrintResult::Outcome::Spooled);
    QCOMPARE(printed.pageCount, 3);
    // The spool file is named after the report and placed in the folder set in initTestCase.
    QVERIFY(printed.filePath.startsWith(m_dir.filePath(QStringLiteral("spool/Teste-"))));
    QVERIFY(printed.filePath.endsWith(QStringLiteral(".pdf")));
    QVERIFY(QFileInfo(printed.filePath).size() > 0);
    // The message shows the spool path in the platform's own separators.
    QVERIFY(printed.message.contains(QDir::toNativeSeparators(printed.filePath)));
    QVERIFY(qpdfAccepts(printed.filePath));

    // The paper copy breaks pages exactly as the PDF file does.
    const QString path = m_dir.filePath(QStringLiteral("compare.pdf"));
    sample.report.setDeviceType(QStringLiteral("PDFFile"));
    sample.report.setOutputFileName(path);
    report::print(sample.report);
    // Each print call runs the beforePrint hook once, so two runs give 2.
    QCOMPARE(sample.hookCalls, 2);
    const QStringList spooledPages = pageTexts(printed.filePath);
    QCOMPARE(spooledPages.size(), 3);
    // Same page texts from both devices means the spooled copy breaks pages at the same rows as
    // the PDF file.
    QCOMPARE(spooledPages, pageTexts(path));

    // A second run in the same millisecond still gets a file of its own.
    sample.report.setDeviceType(QStringLiteral("printer"));
    const PrintResult again = report::print(sample.report);
    // The second spool run gets a different name, and the first file is not overwritten.
    QVERIFY(again.filePath != printed.filePath);
    QVERIFY(QFileInfo::exists(printed.filePath));
}

void tst_ReportDevices::spoolFolderIsTheUsersOwn_data()
{
    QTest::addColumn<QString>("found");   // what stands at the spool folder's path
    QTest::addColumn<QString>("refusal"); // why the report is not spooled; empty: spooled

    // A spool folder in a place others can reach (the temporary folder, a shared home) must not
    // let another local user read the reports or lead them elsewhere.
    QTest::newRow("nothing: made for the user alone") << "nothing" << QString();
    // An existing 0700 folder is used as it is.
    QTest::newRow("the user's alone") << "0700" << QString();
    // A 0755 folder is accepted, but the check after spooling expects its mode to end up 0700.
    QTest::newRow("readable by others: closed to them") << "0755" << QString();
    QTest::newRow("open to all") << "0777"
                                 << "outros usuários podem gravar nela.";
    // 0730 gives the group write access, which is refused like 0777.
    QTest::newRow("the group may write") << "0730"
                                         << "outros usuários podem gravar nela.";
    QTest::newRow("another user's") << "another owner"
                                    << "ela pertence a outro usuário.";
    QTest::newRow("a link to a folder of the user's") << "link"
                                                      << "ela é um link simbólico, não uma pasta.";
    QTest::newRow("a file") << "file"
                            << "ela não é uma pasta.";
}

void tst_ReportDevices::spoolFolderIsTheUsersOwn()
{
    QFETCH(QString, found);
    QFETCH(QString, refusal);

    QTemporaryDir place;
    const QString spool = place.filePath(QStringLiteral("spool"));
    const QByteArray spoolPath = QFile::encodeName(spool);
    const QString elsewhere = place.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkdir(elsewhere));
    if (found == QLatin1StringView("link")) {
        // A link that points at a folder of the user's is still refused; elsewhere must stay empty
        // afterwards.
        QVERIFY(QFile::link(elsewhere, spool));
    } else if (found == QLatin1StringView("file")) {
        QFile file(spool);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (found != QLatin1StringView("nothing")) {
        QVERIFY(::mkdir(spoolPath.constData(), 0700) == 0);
        if (found == QLatin1StringView("another owner")) {
            // Changing a folder's owner needs root, so this row is skipped for other users.
            if (::geteuid() != 0)
                QSKIP("only root can make a folder for another user");
            // Hands the folder to another uid and gid, so its owner is no longer the user running
            // the test.
            QVERIFY(::chown(spoolPath.constData(), 65534, 65534) == 0);
        } else {
            // The row's text is read as octal, so "0755" gives mode 0755, i.e. 493.
            QVERIFY(::chmod(spoolPath.constData(), mode_t(found.toUInt(nullptr, 8))) == 0);
        }
    }
    PrinterDevice::setSpoolDirectory(spool);
    // Puts the shared spool folder back even when a check fails or the row is skipped.
    const auto restore = qScopeGuard(
        [this] { PrinterDevice::setSpoolDirectory(m_dir.filePath(QStringLiteral("spool"))); });

    SampleReport sample;
    sample.report.setDeviceType(QStringLiteral("printer"));
    if (refusal.isEmpty()) {
        const PrintResult printed = report::print(sample.report);
        QCOMPARE(printed.outcome, PrintResult::Outcome::Spooled);
        QCOMPARE(QFileInfo(printed.filePath).absolutePath(), spool);
        struct stat status
        {};
        QVERIFY(::lstat(spoolPath.constData(), &status) == 0);
        QVERIFY(S_ISDIR(status.st_mode));
        // Whatever mode the folder had before, after spooling only the owner has access.
        QCOMPARE(status.st_mode & 0777, mode_t(0700));
        return;
    }
    try {
        report::print(sample.report);
        QFAIL("the report was spooled");
    } catch (const ReportError &e) {
        // The refusal message names the spool folder and then the row's reason.
        QCOMPARE(e.message(),
                 QStringLiteral("Não há impressora instalada e o relatório não pode ser gravado "
                                "na pasta \"%1\": %2")
                     .arg(spool, refusal));
    }
    // Nothing was written through the link into the folder it points at.
    QVERIFY(QDir(elsewhere).isEmpty());
    QCOMPARE(QDir(spool).entryList(QDir::Files), QStringList());
}

void tst_ReportDevices::pdfFileFailures_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("missing folder") << QStringLiteral("no-such-folder/out.pdf");
    QTest::newRow("no file name") << QString();
    // "." joined to m_dir names the temporary folder itself, a folder where a file is expected.
    QTest::newRow("a folder") << QStringLiteral(".");
}

void tst_ReportDevices::pdfFileFailures()
{
    QFETCH(QString, fileName);
    SampleReport sample;
    sample.report.setDeviceType(QStringLiteral("PDFFile"));
    sample.report.setOutputFileName(fileName.isEmpty() ? fileName : m_dir.filePath(fileName));
    QVERIFY_THROWS_EXCEPTION(ReportError, report::print(sample.report));
    // An empty name or the existing temporary folder gives no path that should be absent; any
    // other failed name must leave no file behind.
    if (!fileName.isEmpty() && fileName != QStringLiteral("."))
        QVERIFY(!QFileInfo::exists(m_dir.filePath(fileName)));
}

// A named pipe (or a device, such as /dev/full for root) at the path: the report renamed over it
// would take its place, and the run would pass for a success.
void tst_ReportDevices::pdfFileRefusesWhatIsNoPlainFile()
{
    const QString path = m_dir.filePath(QStringLiteral("pipe.pdf"));
    // The 0600 pipe is made before the report runs, so the device finds it at the output path.
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    // Removes the pipe even when a check fails, so it does not stay in m_dir for later tests.
    const auto remove = qScopeGuard([&path] { QFile::remove(path); });
    SampleReport sample;
    sample.report.setDeviceType(QStringLiteral("PDFFile"));
    sample.report.setOutputFileName(path);
    try {
        report::print(sample.report);
        QFAIL("the report took the pipe's place");
    } catch (const ReportError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Não foi possível gravar o arquivo \"%1\".\n\"%1\" não é "
                                "um arquivo comum: é uma pasta, um dispositivo ou um "
                                "canal.")
                     .arg(path));
    }
    const QFileInfo kept(path);
    // The pipe still stands at the path and was not replaced by a regular file.
    QVERIFY(kept.exists() && !kept.isFile());
}

void tst_ReportDevices::pdfFileReplacesExisting()
{
    const QString path = m_dir.filePath(QStringLiteral("existing.pdf"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Content that is not a PDF, so a start of "%PDF-" afterwards shows the file was replaced.
        old.write("not a report");
    }
    SampleReport sample;
    sample.report.setDeviceType(QStringLiteral("PDFFile"));
    sample.report.setOutputFileName(path);
    report::print(sample.report);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.read(5), QByteArray("%PDF-"));
    QCOMPARE(pageTexts(path).size(), 3);
}

void tst_ReportDevices::pageRange()
{
    SampleReport sample;
    const QString path = m_dir.filePath(QStringLiteral("range.pdf"));
    sample.report.setDeviceType(QStringLiteral("PDFFile"));
    sample.report.setOutputFileName(path);
    // Lays out the document once; printDocument then writes only the pages asked for.
    const auto document = report::generate(sample.report);
    QPageRanges ranges;
    // Pages 2 and 3 give a two-page file whose first page holds rows 26 to 50 and whose second
    // holds rows 51 to 60.
    ranges.addRange(2, 3);
    report::printDocument(sample.report, *document, ranges);
    const QStringList pages = pageTexts(path);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages.at(0).contains(rowText(26)));
    QVERIFY(pages.at(1).contains(rowText(60)));
}

void tst_ReportDevices::pictureStoredOnce()
{
    SampleReport sample;
    QImage logo(200, 80, QImage::Format_RGB32);
    logo.fill(QColor(20, 90, 160));
    auto *image = sample.report.header()->add<Image>(QStringLiteral("imgLogo"));
    image->setGeometry(150, 1, 41, 16);
    // The picture is in the header, so it appears on all three pages.
    image->setPicture(logo);
    const QString path = m_dir.filePath(QStringLiteral("logo.pdf"));
    sample.report.setDeviceType(QStringLiteral("PDFFile"));
    sample.report.setOutputFileName(path);
    report::print(sample.report);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A single image object in the file means the three pages share one stored copy.
    QCOMPARE(bytes.count("/Subtype /Image"), 1);
    QVERIFY(qpdfAccepts(path));
}

void tst_ReportDevices::deviceNames_data()
{
    QTest::addColumn<QString>("device");
    // A device name the library does not handle.
    QTest::newRow("unknown") << QStringLiteral("Fax");
    // Screen output needs a viewer, and there is none in this test, so printing must fail.
    QTest::newRow("screen without a viewer") << QStringLiteral("Screen");
}

void tst_ReportDevices::deviceNames()
{
    QFETCH(QString, device);
    SampleReport sample;
    sample.report.setDeviceType(device);
    QVERIFY_THROWS_EXCEPTION(ReportError, report::print(sample.report));
    // Printing failed before the beforePrint hook ran.
    QCOMPARE(sample.hookCalls, 0);
}

QTEST_MAIN(tst_ReportDevices)
#include "tst_ReportDevices.moc"
