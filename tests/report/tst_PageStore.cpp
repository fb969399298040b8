/*
 * Checks that a page store gives back every appended page bit for bit, whether it keeps pages in
 * memory or sends them to a temporary file once its memory budget is used up. Each test points
 * TMPDIR at a private folder so the spill file's descriptor can be found there. Pages are built
 * with small helpers and compared through describe, which turns every field into hex text. The
 * same binary also runs as a child with --spill-pages, appending until a tiny file system refuses,
 * which fullTemporaryFolder drives inside new user and mount namespaces. cleanup puts back the
 * process-wide default budget that some tests change.
 */
#include "ReportFixture.h"
#include "support/EnvironmentVariable.h"
#include "support/OpenFiles.h"

#include "platform/report/fill/Layout.h"
#include "platform/report/model/ReportError.h"
#include "platform/report/pages/PageStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <cmath>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

using namespace report;
using testsupport::EnvironmentVariable;

Q_DECLARE_METATYPE(report::Page)

namespace {

// One GiB, far above anything these tests append, so with this budget every page stays in memory.
constexpr qint64 plenty = qint64(1) << 30;

// Everything an item holds, bit for bit: a value that reads back merely close, or a text that
// comes back null where it was empty, shows as a difference.
QString describe(const PageItem &item)
{
    // bit_cast yields the exact bit pattern, so -0.0 (8000000000000000) and 0.0 (0) differ, and a
    // NaN must come back with the same payload.
    const auto bits = [](double value) {
        return QString::number(std::bit_cast<quint64>(value), 16);
    };
    const auto floatBits = [](float value) {
        return QString::number(std::bit_cast<quint32>(value), 16);
    };
    // Null text is marked "null" and any other text with a quote, then each UTF-16 unit in hex, so
    // null and empty differ and a lone surrogate survives the comparison instead of being replaced
    // in a conversion.
    QString text = item.text.isNull() ? QStringLiteral("null") : QStringLiteral("\"");
    for (const QChar c : item.text)
        text += QString::number(c.unicode(), 16) + QLatin1Char(' ');
    // Each arg call fills the lowest remaining placeholders in order, so the four rect values in
    // one call land in %4 to %7.
    return QStringLiteral("kind %1 align %2 index %3 box %4 %5 %6 %7 colour %8 pen %9 width %10 "
                          "drop %11 text %12")
        .arg(int(item.kind))
        .arg(int(item.alignment))
        .arg(item.index)
        .arg(bits(item.rect.x()), bits(item.rect.y()), bits(item.rect.width()),
             bits(item.rect.height()))
        .arg(item.colour, 0, 16)
        .arg(item.penColour, 0, 16)
        .arg(floatBits(item.penWidth), floatBits(item.dropMm), text);
}

QStringList describe(const Page &page)
{
    // The page number heads its lines, so a page that reads back renumbered differs even when its
    // items match.
    QStringList lines{QStringLiteral("page %1").arg(page.number)};
    for (const PageItem &item : page.items)
        lines.append(describe(item));
    return lines;
}

QStringList describe(const QList<Page> &pages)
{
    QStringList lines;
    for (const Page &page : pages)
        lines += describe(page);
    return lines;
}

PageItem text(const QString &content, const QRectF &box, int style = 0, int alignment = 0)
{
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.text = content;
    item.rect = box;
    item.index = style;
    item.alignment = quint8(alignment);
    return item;
}

// The endpoints are kept as a rect from `from` to `to`, so a line drawn back towards the origin,
// such as (100,50) to (20,10), has a negative width that must read back as such.
PageItem line(const QPointF &from, const QPointF &to, QRgb colour, float width)
{
    PageItem item;
    item.kind = PageItem::Kind::Line;
    item.rect = QRectF(from, to);
    item.colour = colour;
    item.penWidth = width;
    return item;
}

PageItem rectangle(const QRectF &box, QRgb fill, QRgb border, float width)
{
    PageItem item;
    item.kind = PageItem::Kind::Rect;
    item.rect = box;
    item.colour = fill;
    item.penColour = border;
    item.penWidth = width;
    return item;
}

PageItem image(int index, const QRectF &box)
{
    PageItem item;
    item.kind = PageItem::Kind::Image;
    item.index = index;
    item.rect = box;
    return item;
}

Page page(int number, const QList<PageItem> &items)
{
    Page result;
    result.number = number;
    result.items = items;
    return result;
}

// A page whose packed form takes a little over `characters` bytes: one long text.
Page filler(int number, int characters = 1000)
{
    // Each page's text repeats a different letter (number mod 26, so page 1 is all 'b'), so a page
    // read from another page's place shows as a difference; about 1000 bytes per page is what the
    // budgets in spillsPastItsBudget_data count on.
    return page(number, {text(QString(characters, QChar(u'a' + number % 26)), {10, 20, 190, 5})});
}

// The descriptors of this process open on files in `folder`.
QStringList entriesOf(const QString &folder)
{
    // Hidden and system entries are listed too, so any named file left in the folder shows up;
    // open descriptors are found separately with testsupport::descriptorsIn.
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden
                                  | QDir::System);
}

// Sixty rows over three pages with right-aligned figures and a footer: the pages a real run
// appends, page after page from the same buffer.
class SampleReport
{
public:
    // At 25 detail lines a page the 60 rows fill pages of 25, 25 and 10.
    SampleReport()
    {
        pipeline.setFieldNames({QStringLiteral("ROW_TEXT"), QStringLiteral("W")});
        // Every seventh row has a null weight, so its weight text is left out; the rest weigh 1000
        // + i/8, e.g. row 51 gives 1006.375.
        for (int i = 1; i <= 60; ++i)
            pipeline.addRow({fixture::rowText(i), i % 7 == 0 ? QVariant() : 1000.0 + i / 8.0});
        fixture::setUpPage(report);
        fixture::addDetail(report);
        fixture::addWeight(report);
        report.setPipeline(&pipeline);
    }

    // Declared before the report, so it is destroyed after the report that holds a pointer to it.
    MemoryPipeline pipeline;
    Report report;
};

// Appends pages with nothing kept in memory until the file is refused, then says how it went
// on standard output (and the message on standard error): run in a process of its own, with a
// small file system for its temporary folder.
int spillUntilRefused(int pages)
{
    PageStore store;
    // A zero budget sends every page to the file from the first one on.
    store.setMemoryBudget(0);
    QList<Page> appended;
    try {
        for (int number = 1; number <= pages; ++number) {
            store.appendPage(filler(number));
            // A copy is kept only after appendPage returns, so the list holds exactly the pages
            // the store took and not the refused one.
            appended.append(filler(number));
        }
        std::printf("all %d pages taken\n", pages);
        return 0;
    } catch (const ReportError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    }
    // If the store counted the refused page, the counts differ and the output says the pages read
    // back wrong.
    bool same = store.pageCount() == appended.size();
    for (int index = 0; same && index < store.pageCount(); ++index)
        same = describe(store.page(index)) == describe(appended.at(index));
    // fullTemporaryFolder matches this line word for word.
    std::printf("refused after %s pages, %s\n", store.pageCount() > 0 ? "some" : "no",
                same ? "those read back" : "those read back wrong");
    return 1;
}

} // namespace

class tst_PageStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void readsBackWhatWasAppended_data();
    void readsBackWhatWasAppended();
    void spillsPastItsBudget_data();
    void spillsPastItsBudget();
    void spillFileGoesWithTheStore();
    void layoutReadsTheSameFromTheFile();
    void missingTemporaryFolder();
    void fullTemporaryFolder();
    void damagedSpillFile();

private:
    // Read when the test object is built, before any test changes the default.
    const qint64 m_defaultBudget = PageStore::defaultMemoryBudget();
};

void tst_PageStore::initTestCase()
{
    fixture::pinFormats();
}

void tst_PageStore::cleanup()
{
    // Runs after every test function, so a default budget set in one test never reaches the next.
    PageStore::setDefaultMemoryBudget(m_defaultBudget);
}

void tst_PageStore::readsBackWhatWasAppended_data()
{
    QTest::addColumn<QList<Page>>("pages");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<Page> cases[] = {
        // A row of figures: tops and heights repeat, positions not exact in single precision.
        {page(1, {text(QStringLiteral("1.234,567"), {12.7, 40.1, 30, 4.2}, 3, Qt::AlignRight),
                  text(QStringLiteral("-0,001"), {44.45, 40.1, 30, 4.2}, 3, Qt::AlignRight),
                  text(QStringLiteral("Total"), {80, 40.1, 20.32, 4.2}, 1, Qt::AlignHCenter)})},
        {page(7, {text(QStringLiteral("Produção três ÇÃO º"), {10, 30, 100, 5}, 2)})},
        {page(2, {text(QStringLiteral("Peso € — ½ 🐄 ✓"), {10, 30, 100, 5}, 2),
                  text(QString(QChar(0xd800)) + QStringLiteral("x"), {10, 36, 100, 5})})},
        {page(3, {text(QString(), {10, 30, 100, 5}), text(QStringLiteral(""), {10, 30, 100, 5}),
                  text(QStringLiteral(" "), {10, 30, 100, 5})})},
        {page(4, {line({10, 26}, {200, 26}, 0xff000000, 0.5f),
                  line({100, 50}, {20, 10}, 0xff123456, 0),
                  rectangle({5, 5, 200, 287}, 0x80ff0000, 0xff0000ff, 1.0f),
                  rectangle({5, 5, 200, 287}, 0, 0, 0), image(2, {10, 10, 40, 15}),
                  image(0, {0, 0, 0, 0})})},
        {page(5, {text(QStringLiteral("x"), {-0.0, -3.5, 1e300, 4.9e-324}, 70000, 0xff),
                  text(QStringLiteral("y"), {nan, 0.1, 0.1, -0.0}, -1)})},
        // Fields a kind leaves alone are kept all the same.
        {page(6,
              [] {
                  PageItem odd = text(QStringLiteral("z"), {1, 2, 3, 4});
                  odd.colour = 0x01020304;
                  odd.penColour = 0xfffefdfc;
                  odd.penWidth = -2.5f;
                  odd.dropMm = 0.35f;
                  return QList<PageItem>{odd};
              }())},
        {page(1, {}), page(2, {}), page(-3, {})},
        {page(1, {text(QStringLiteral("a"), {1, 2, 3, 4})}),
         page(2, {text(QStringLiteral("b"), {1, 2, 3, 4})})},
    };
    const char *names[] = {"row of figures",
                           "accented text",
                           "beyond latin-1",
                           "null, empty and blank texts",
                           "lines, rectangles and pictures",
                           "odd coordinates",
                           "fields a kind does not use",
                           "pages without items",
                           "pages start afresh"};
    static_assert(std::size(cases) == std::size(names));
    for (size_t i = 0; i < std::size(cases); ++i)
        QTest::newRow(names[i]) << cases[i];
}

void tst_PageStore::readsBackWhatWasAppended()
{
    QFETCH(QList<Page>, pages);

    QTemporaryDir folder;
    const EnvironmentVariable temporary("TMPDIR", QFile::encodeName(folder.path()));
    // Each case runs twice, all in memory and all through the file, and both runs must give the
    // same bits.
    for (const qint64 budget : {plenty, qint64(0)}) {
        PageStore store;
        store.setMemoryBudget(budget);
        for (const Page &appended : pages)
            store.appendPage(appended);
        QCOMPARE(store.pageCount(), pages.size());
        QList<Page> read;
        for (int index = 0; index < store.pageCount(); ++index)
            read.append(store.page(index));
        QCOMPARE(describe(read), describe(pages));
    }
}

void tst_PageStore::spillsPastItsBudget_data()
{
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<int>("firstInFile"); // 0 when none is

    // Each page takes a little over 1000 bytes packed.
    QTest::newRow("every page in memory") << plenty << 0;
    // Two pages of about 1000 bytes fit in 2500 but three do not, so page 3 is the first to go to
    // the file; 999 holds no page at all.
    QTest::newRow("two pages in memory") << qint64(2500) << 3;
    QTest::newRow("none in memory") << qint64(0) << 1;
    QTest::newRow("less than a page in memory") << qint64(999) << 1;
}

void tst_PageStore::spillsPastItsBudget()
{
    QFETCH(qint64, budget);
    QFETCH(int, firstInFile);

    QTemporaryDir folder;
    const EnvironmentVariable temporary("TMPDIR", QFile::encodeName(folder.path()));
    PageStore store;
    store.setMemoryBudget(budget);
    constexpr int pages = 12;
    for (int number = 1; number <= pages; ++number) {
        store.appendPage(filler(number));
        // The file is opened only when the first page goes to it, and stays a single descriptor
        // after that.
        const bool inFile = firstInFile > 0 && number >= firstInFile;
        QCOMPARE(testsupport::descriptorsIn(folder.path()).size(), inFile ? 1 : 0);
    }
    // Read back out of order: each page from where it went.
    for (int number = pages; number >= 1; --number)
        QCOMPARE(describe(store.page(number - 1)), describe(filler(number)));
    // Page 1 is read again after the backward pass to show that reading later pages did not change
    // what an earlier one gives.
    QCOMPARE(describe(store.page(0)), describe(filler(1)));
    // The file has no name in the folder: nothing to find, nothing to leave behind.
    QCOMPARE(entriesOf(folder.path()), QStringList());
}

void tst_PageStore::spillFileGoesWithTheStore()
{
    QTemporaryDir folder;
    const EnvironmentVariable temporary("TMPDIR", QFile::encodeName(folder.path()));
    {
        // Held through a pointer so it can be destroyed on its own right after the move.
        auto document = std::make_unique<Document>();
        document->pageStore().setMemoryBudget(0);
        document->appendPage(filler(1));
        const QList<int> open = testsupport::descriptorsIn(folder.path());
        QCOMPARE(open.size(), 1);
        struct stat status
        {};
        // The /proc/self/fd entry reaches the open file even though it has no name in the folder.
        const QByteArray path = "/proc/self/fd/" + QByteArray::number(open.first());
        QVERIFY(::stat(path.constData(), &status) == 0);
        QVERIFY(S_ISREG(status.st_mode));
        // Only the permission bits are compared: read and write for the owner alone.
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
        QCOMPARE(status.st_uid, ::geteuid());

        // A document moved keeps its file; the one moved from has none.
        Document moved = std::move(*document);
        document.reset();
        // The same descriptor numbers after the moved-from document is destroyed show the file
        // went with the move.
        QCOMPARE(testsupport::descriptorsIn(folder.path()), open);
        QCOMPARE(describe(moved.page(0)), describe(filler(1)));
    }
    // Leaving the block destroys the moved document, and with it the descriptor.
    QCOMPARE(testsupport::descriptorsIn(folder.path()), QList<int>());
    QCOMPARE(entriesOf(folder.path()), QStringList());
}

void tst_PageStore::layoutReadsTheSameFromTheFile()
{
    QTemporaryDir folder;
    const EnvironmentVariable temporary("TMPDIR", QFile::encodeName(folder.path()));
    SampleReport sample;
    // The default budget applies to the stores generate makes; cleanup restores it after the test.
    PageStore::setDefaultMemoryBudget(plenty);
    const auto inMemory = report::generate(sample.report);
    QCOMPARE(testsupport::descriptorsIn(folder.path()).size(), 0);
    PageStore::setDefaultMemoryBudget(0);
    const auto inFile = report::generate(sample.report);
    // Still one descriptor: the in-memory document has none and the other has its file.
    QCOMPARE(testsupport::descriptorsIn(folder.path()).size(), 1);

    QCOMPARE(inMemory->pageCount(), 3);
    QCOMPARE(inFile->pageCount(), 3);
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(inFile->page(index).number, index + 1);
        QCOMPARE(describe(inFile->page(index)), describe(inMemory->page(index)));
    }
    // Page 3 starts with the header, then row 51 (rows 1 to 50 fill pages 1 and 2) and its weight
    // 1000 + 51/8 = 1006.375, shown as "1.006,375" with the pinned separators.
    QCOMPARE(inFile->page(2).texts().mid(0, 4), (QStringList{"HEAD", "R051", "1.006,375", "R052"}));
}

void tst_PageStore::missingTemporaryFolder()
{
    QTemporaryDir folder;
    // A path inside an existing temporary folder, so nothing outside it is touched.
    const QString missing = folder.filePath(QStringLiteral("gone"));
    const EnvironmentVariable temporary("TMPDIR", QFile::encodeName(missing));
    PageStore store;
    // 2500 keeps two pages in memory, so the file, and the error, first come with page 3.
    store.setMemoryBudget(2500);
    store.appendPage(filler(1));
    store.appendPage(filler(2));
    try {
        store.appendPage(filler(3));
        QFAIL("a page went to a file in a folder that does not exist");
    } catch (const ReportError &e) {
        QVERIFY2(e.message().startsWith(
                     QStringLiteral("Não foi possível gravar o arquivo \"%1/pcp050-paginas-")
                         .arg(missing)),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("A pasta \"%1\" não existe.").arg(missing)),
                 qPrintable(e.message()));
    }
    // What was taken before stays.
    QCOMPARE(store.pageCount(), 2);
    QCOMPARE(describe(store.page(1)), describe(filler(2)));
    // The store must not have made the folder while trying.
    QVERIFY(!QFileInfo::exists(missing));
}

void tst_PageStore::fullTemporaryFolder()
{
    // A 64 KiB file system of the child's own (a user namespace lets it mount one without root)
    // as its temporary folder; a thousand pages of a kilobyte need far more.
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(mountPoint));
    // The script mounts a 64 KiB tmpfs or exits 90, runs this binary as a child with TMPDIR there,
    // prints the child's status, then lists the mount so any file left behind shows.
    const QString script = QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 90\n"
                                          "TMPDIR=\"$1\" \"$2\" --spill-pages 1000\n"
                                          "echo \"status=$?\"\n"
                                          "ls -A \"$1\"\n");
    QProcess child;
    // unshare maps the user to root in new user and mount namespaces so mount works without
    // privileges; the "sh" after the script becomes $0, the mount point $1 and this binary $2.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                 QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                 QStringLiteral("sh"), mountPoint, QCoreApplication::applicationFilePath()});
    // Up to 120000 ms, as a thousand pages go through the spill path before the refusal.
    QVERIFY(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    // The shell's own status is the listing's; a failed mount exits 90 with its reason on standard
    // error.
    QVERIFY2(child.exitCode() == 0, qPrintable(err));
    // Empty listing output: the spill file left no name behind.
    QCOMPARE(out, QStringLiteral("refused after some pages, those read back\nstatus=1\n"));
    // The message must carry both its own text and the system's error text for a full disk.
    QVERIFY2(err.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"%1/pcp050-paginas-")
                                .arg(mountPoint))
                 && err.contains(QStringLiteral("Não há espaço livre no disco"))
                 && err.contains(QStringLiteral("No space left on device")),
             qPrintable(err));
}

void tst_PageStore::damagedSpillFile()
{
    QTemporaryDir folder;
    const EnvironmentVariable temporary("TMPDIR", QFile::encodeName(folder.path()));
    PageStore store;
    store.setMemoryBudget(0);
    for (int number = 1; number <= 3; ++number)
        store.appendPage(filler(number));
    const QList<int> open = testsupport::descriptorsIn(folder.path());
    QCOMPARE(open.size(), 1);
    // Cut short under the store, as a disk error would leave it.
    QFile file(QStringLiteral("/proc/self/fd/%1").arg(open.first()));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(1500));
    file.close();

    QCOMPARE(describe(store.page(0)), describe(filler(1)));
    try {
        store.page(1);
        QFAIL("a page cut short read back");
    } catch (const ReportError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Não foi possível ler as páginas do "
                                                       "relatório do arquivo temporário \"%1/"
                                                       "pcp050-paginas-")
                                            .arg(folder.path())),
                 qPrintable(e.message()));
        // Index 1 is reported as page 2.
        QVERIFY2(e.message().endsWith(QStringLiteral("A página 2 não está como foi gravada.")),
                 qPrintable(e.message()));
    }
}

int main(int argc, char *argv[])
{
    // Child mode, "--spill-pages N", used only by fullTemporaryFolder.
    if (argc == 3 && qstrcmp(argv[1], "--spill-pages") == 0) {
        // Nothing of the GUI: it would make a runtime folder in the small temporary folder.
        QCoreApplication app(argc, argv);
        return spillUntilRefused(QByteArray(argv[2]).toInt());
    }
    QApplication app(argc, argv);
    tst_PageStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PageStore.moc"
