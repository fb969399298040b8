/*
 * Tests the streaming xlsx writer. xlsx::Workbook holds the sheet names. xlsx::WorkbookFile takes
 * cells in row order, writes them to a staged file, and on commit puts that file in place of the
 * target. Results are read back through openpyxl, and the tests check that a failure leaves an
 * earlier file and no stray files, that file rights are right, and that system calls come in the
 * right order. This program defines umask, fsync, fdatasync, rename, renameat and renameat2
 * itself. Each one records the call in systemcalls::heard() while listening is true, then forwards
 * to the next definition found through dlsym(RTLD_NEXT). main also serves as a helper process:
 * "--write-rows N path" writes N rows and exits.
 */
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/xlsx/Workbook.h"
#include "platform/xlsx/WorkbookFile.h"
#include "platform/xlsx/XlsxError.h"
#include "support/XlsxReader.h"

// The system calls that decide what a crash or another thread of the process finds: the test
// program defines them itself, so that every call from the code under test comes here first, is
// noted while a test listens, and goes on to the C library.
namespace systemcalls {

// Set only within systemCalls. While it is false, the wrappers only forward the call.
bool listening = false;

QStringList &heard()
{
    // Built on first use, so a wrapper called at any point, even during start-up, finds the list
    // constructed.
    static QStringList calls;
    return calls;
}

template<typename Function>
Function next(const char *name)
{
    // RTLD_NEXT looks past this program's own definition to the next one, the C library's. Each
    // wrapper keeps the result in a static, so the lookup runs only once.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

QString pathOf(int descriptor)
{
    // Names the file behind a descriptor through its /proc/self/fd link. readlink adds no
    // terminating NUL, so the length it returns bounds the name. A failure gives an empty string.
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t size = ::readlink(link.constData(), target, sizeof target);
    return size > 0 ? QFile::decodeName(QByteArray(target, int(size))) : QString();
}

void note(const QString &call)
{
    if (listening)
        heard().append(call);
}

} // namespace systemcalls

extern "C" {

mode_t umask(mode_t mask) noexcept
{
    static const auto real = systemcalls::next<mode_t (*)(mode_t)>("umask");
    // The mask is written as three octal digits, so 18 becomes "022".
    systemcalls::note(QStringLiteral("umask %1").arg(mask, 3, 8, QLatin1Char('0')));
    return real(mask);
}

int fsync(int descriptor)
{
    static const auto real = systemcalls::next<int (*)(int)>("fsync");
    // fsync and fdatasync record the same "sync <path>" form, so the expected list holds whichever
    // of the two the writer uses.
    systemcalls::note(QStringLiteral("sync ") + systemcalls::pathOf(descriptor));
    return real(descriptor);
}

int fdatasync(int descriptor)
{
    static const auto real = systemcalls::next<int (*)(int)>("fdatasync");
    systemcalls::note(QStringLiteral("sync ") + systemcalls::pathOf(descriptor));
    return real(descriptor);
}

int rename(const char *from, const char *to) noexcept
{
    static const auto real = systemcalls::next<int (*)(const char *, const char *)>("rename");
    // All three rename variants record the same "rename from to" form. For renameat and renameat2
    // the names are recorded as given, which may be relative to their folder descriptors.
    systemcalls::note(
        QStringLiteral("rename %1 %2").arg(QFile::decodeName(from), QFile::decodeName(to)));
    return real(from, to);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to) noexcept
{
    static const auto real = systemcalls::next<int (*)(int, const char *, int, const char *)>(
        "renameat");
    systemcalls::note(
        QStringLiteral("rename %1 %2").arg(QFile::decodeName(from), QFile::decodeName(to)));
    return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
              unsigned int flags) noexcept
{
    static const auto real
        = systemcalls::next<int (*)(int, const char *, int, const char *, unsigned int)>(
            "renameat2");
    systemcalls::note(
        QStringLiteral("rename %1 %2").arg(QFile::decodeName(from), QFile::decodeName(to)));
    return real(fromFolder, from, toFolder, to, flags);
}

} // extern "C"

namespace {

// Recognisable bytes placed where the workbook goes, so that after a failure the file can be
// compared byte for byte.
const QByteArray earlierFile = QByteArrayLiteral("an earlier workbook the user keeps");

// Writes `rows` rows of five texts and numbers into `path`; the program's own entry for the
// cases that must run where the test cannot (a file system mounted for the child alone).
int writeRows(int rows, const QString &path)
{
    try {
        xlsx::Workbook workbook;
        xlsx::WorkbookFile file(workbook, path);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < 5; ++column) {
                // Odd columns get numbers and even columns get texts. For example, row 2 column 3
                // gets 2 × 7.25 + 3 = 17.5.
                if (column % 2)
                    file.writeNumber(0, row, column, row * 7.25 + column);
                else
                    file.writeText(0, row, column,
                                   QStringLiteral("linha %1 coluna %2").arg(row).arg(column));
            }
        }
        file.commit();
    } catch (const xlsx::XlsxError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

long peakResidentKib()
{
    // VmHWM is the process's peak resident size, in KiB. A line "VmHWM:    51234 kB" gives 51234.
    // The result is -1 when the file cannot be read or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void putEarlierFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(earlierFile);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened, so a missing file never equals
    // earlierFile.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_WorkbookFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void worksheetNames_data();
    void worksheetNames();
    void refusedNames_data();
    void refusedNames();
    void typedCells();
    void rowAboveAWrittenOneIsRefused();
    void failureKeepsTheEarlierFile_data();
    void failureKeepsTheEarlierFile();
    void fullDiskKeepsTheEarlierFile();
    void permissions_data();
    void permissions();
    void systemCalls_data();
    void systemCalls();
    void millionCellsInLittleMemory();
};

void tst_WorkbookFile::worksheetNames_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("names");

    // Each operation is "add" or "rename <index> <name>". As the rows show, a new sheet gets the
    // next "Sheet" number and skips a name already in use, and renaming a sheet to a case variant
    // of its own name is accepted.
    QTest::newRow("new") << QStringList{} << QStringList{"Sheet1"};
    QTest::newRow("added") << QStringList{"add", "add"}
                           << QStringList{"Sheet1", "Sheet2", "Sheet3"};
    QTest::newRow("renamed, then added") << QStringList{"add", "rename 0 Relatório", "add"}
                                         << QStringList{"Relatório", "Sheet2", "Sheet3"};
    QTest::newRow("an added name is never one in use")
        << QStringList{"rename 0 Sheet2", "add"} << QStringList{"Sheet2", "Sheet3"};
    QTest::newRow("same name again")
        << QStringList{"rename 0 Relatório", "rename 0 relatório"} << QStringList{"relatório"};
}

void tst_WorkbookFile::worksheetNames()
{
    QFETCH(QStringList, operations);
    QFETCH(QStringList, names);

    xlsx::Workbook workbook;
    for (const QString &operation : operations) {
        const QStringList words = operation.split(QLatin1Char(' '));
        if (words.first() == QLatin1StringView("add"))
            workbook.addWorksheet();
        else
            workbook.renameWorksheet(words.at(1).toInt(), words.at(2));
    }
    QCOMPARE(workbook.worksheetNames(), names);

    // What a spreadsheet program reads back.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("names.xlsx"));
    xlsx::WorkbookFile file(workbook, path);
    // Commit writes the file. The names openpyxl reads back must match the ones held in memory.
    file.commit();
    QCOMPARE(testsupport::sheetNames(testsupport::readWorkbook(path)), names);
}

void tst_WorkbookFile::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    // Each row must throw XlsxError: an empty name, more than 31 characters, a slash, a bracket, a
    // leading apostrophe, or another sheet's name in any letter case. After the refusal the names
    // are unchanged.
    QTest::newRow("empty") << QString();
    QTest::newRow("32 characters") << QString(32, QLatin1Char('a'));
    QTest::newRow("slash") << QStringLiteral("2024/03");
    QTest::newRow("bracket") << QStringLiteral("[1]");
    QTest::newRow("leading apostrophe") << QStringLiteral("'a");
    QTest::newRow("another sheet's name") << QStringLiteral("SHEET2");
}

void tst_WorkbookFile::refusedNames()
{
    QFETCH(QString, name);
    xlsx::Workbook workbook;
    workbook.addWorksheet();
    QVERIFY_THROWS_EXCEPTION(xlsx::XlsxError, workbook.renameWorksheet(0, name));
    QCOMPARE(workbook.worksheetNames(), (QStringList{"Sheet1", "Sheet2"}));
}

void tst_WorkbookFile::typedCells()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cells.xlsx"));
    xlsx::Workbook workbook;
    {
        xlsx::WorkbookFile file(workbook, path);
        // Quotes, a comma, non-ASCII letters and the XML specials "<&>" must all come back
        // unchanged.
        file.writeText(0, 0, 0, QStringLiteral("Descrição \"A\", 1ª"));
        file.writeText(0, 0, 1, QStringLiteral("<&>"));
        file.writeNumber(0, 1, 0, 12.5);
        file.writeNumber(0, 1, 1, 7);
        file.writeNumber(0, 1, 2, -0.001);
        using xlsx::WorkbookFile;
        // serialOf turns a QDateTime into the day count a date cell holds. A date alone gets
        // format 14 and a date with a time gets 22. A time on day 0 (1899-12-30) gets 20 and reads
        // back as a bare time. 45356.75 reads back as 2024-03-05 at 18:00.
        const auto serial = [](const char *iso) {
            return WorkbookFile::serialOf(
                QDateTime::fromString(QLatin1StringView(iso), Qt::ISODate));
        };
        file.writeDateTime(0, 2, 0, serial("2024-03-05T00:00:00"));
        file.writeDateTime(0, 2, 1, serial("2024-03-05T07:30:00"));
        file.writeDateTime(0, 2, 2, serial("1899-12-30T07:30:00"));
        file.writeDateTime(0, 2, 3, 0);
        file.writeDateTime(0, 2, 4, 45356.75);
        // NaN and both infinities are stored as the texts "NaN", "Infinity" and "-Infinity".
        file.writeNumber(0, 3, 0, std::numeric_limits<double>::quiet_NaN());
        file.writeNumber(0, 3, 1, std::numeric_limits<double>::infinity());
        file.writeNumber(0, 3, 2, -std::numeric_limits<double>::infinity());
        // A spreadsheet keeps no empty texts: the row stays empty.
        file.writeText(0, 4, 1, QString());
        // Sheet 0, column index 2, which is column "C".
        file.setColumnWidth(0, 2, 17.5);
        file.commit();
    }
    // openpyxl reads the serial 0 as a time of day whatever its format; the format is a date's.
    const QList<testsupport::XlsxSheet> sheets = testsupport::readWorkbook(path);
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets.first().rows,
             (QList<QStringList>{
                 {"s|Descrição \"A\", 1ª", "s|<&>"},
                 {"n|12.5", "n|7", "n|-0.001"},
                 {"d|2024-03-05T00:00:00|14", "d|2024-03-05T07:30:00|22", "d|07:30:00|20",
                  "d|00:00:00|14", "d|2024-03-05T18:00:00|22"},
                 {"s|NaN", "s|Infinity", "s|-Infinity"},
             }));
    // As stored: the 17.5 characters a spreadsheet shows, with the cell's padding added.
    QCOMPARE(sheets.first().columnWidths.value(QStringLiteral("C")), 18.28515625);
}

void tst_WorkbookFile::rowAboveAWrittenOneIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.xlsx"));
    putEarlierFile(path);
    xlsx::Workbook workbook;
    xlsx::WorkbookFile file(workbook, path);
    file.writeNumber(0, 5, 0, 1);
    try {
        // Writing a row above the last one written throws XlsxError. The message names the cell
        // counted from 1, so row index 3, column 0 is "linha 4, coluna 1".
        file.writeNumber(0, 3, 0, 2);
        QFAIL("a row above one already written was taken");
    } catch (const xlsx::XlsxError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("linha 4, coluna 1")), e.what());
    }
    QCOMPARE(contents(path), earlierFile);
    // Even while file is still alive, the folder holds only the earlier file. Hidden files are
    // listed too, so a staged file there would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"order.xlsx"});
}

void tst_WorkbookFile::failureKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("committed");
    QTest::addColumn<QString>("reason");

    // With the folder missing, commit throws, and the message holds the path in native separators
    // and the system's reason. Without a commit, destroying the writer throws nothing and leaves
    // no new file.
    QTest::newRow("folder missing") << "missing/out.xlsx" << true << "No such file or directory";
    QTest::newRow("never committed") << "out.xlsx" << false << QString();
}

void tst_WorkbookFile::failureKeepsTheEarlierFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, committed);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    const QString kept = dir.filePath(QStringLiteral("out.xlsx"));
    putEarlierFile(kept);
    try {
        xlsx::Workbook workbook;
        xlsx::WorkbookFile file(workbook, path);
        file.writeText(0, 0, 0, QStringLiteral("novo"));
        if (committed)
            file.commit();
        // Reached only when commit did not throw, which fails the committed row.
        QVERIFY(!committed);
    } catch (const xlsx::XlsxError &e) {
        QVERIFY(committed);
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), e.what());
        QVERIFY2(e.message().contains(reason), e.what());
    }
    QCOMPARE(contents(kept), earlierFile);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xlsx"});
}

void tst_WorkbookFile::fullDiskKeepsTheEarlierFile()
{
    // A 64 KiB file system of the child's own (a user namespace lets it mount one without root),
    // holding the earlier file; the workbook of 20000 rows needs far more.
    QTemporaryDir dir;
    const QString earlier = dir.filePath(QStringLiteral("earlier.xlsx"));
    putEarlierFile(earlier);
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(mountPoint));
    const QString target = mountPoint + QStringLiteral("/out.xlsx");
    // After -c, "sh" becomes $0 and the four paths become $1 to $4. Exit codes 90 and 91 mark a
    // setup failure; otherwise the script prints the writer's status, "kept" when the earlier file
    // is unchanged, and the mount's listing.
    const QString script = QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 90\n"
                                          "cp \"$2\" \"$3\" || exit 91\n"
                                          "\"$4\" --write-rows 20000 \"$3\"\n"
                                          "echo \"status=$?\"\n"
                                          "cmp -s \"$2\" \"$3\" && echo kept\n"
                                          "ls -A \"$1\"\n");
    QProcess child;
    // unshare's options give the child root inside new user and mount namespaces.
    // applicationFilePath reruns this test program, whose main recognises --write-rows.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                 QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                 QStringLiteral("sh"), mountPoint, earlier, target,
                 QCoreApplication::applicationFilePath()});
    QVERIFY(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(child.exitCode() == 0, qPrintable(err));
    // The writer failed with status 1, the earlier file is intact, and nothing but it is left in
    // the mount.
    QCOMPARE(out, QStringLiteral("status=1\nkept\nout.xlsx\n"));
    // The writer's message, in Portuguese, names the target and is followed by the system's
    // reason.
    QVERIFY2(err.contains(QStringLiteral("Não foi possível gravar o arquivo \"%1\".\n").arg(target))
                 && err.contains(QStringLiteral("No space left on device")),
             qPrintable(err));
}

void tst_WorkbookFile::permissions_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expected");

    // The file is staged under a private temporary name; what the user finds in its place must
    // carry the earlier file's rights, or a new file's.
    QTest::newRow("earlier file shared with the group") << true << 0640 << 0640;
    QTest::newRow("earlier file open to all") << true << 0666 << 0666;
    QTest::newRow("new file, umask 022") << false << 022 << 0644;
    QTest::newRow("new file, umask 002") << false << 002 << 0664;
}

void tst_WorkbookFile::permissions()
{
    QFETCH(bool, earlier);
    QFETCH(int, mode);
    QFETCH(int, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rights.xlsx"));
    // With an earlier file, the mask is 022 and chmod then sets the mode directly, bypassing the
    // mask. A new file should get 0666 minus the mask: 0666 & ~022 = 0644, and 0666 & ~002 = 0664.
    // The guard restores the previous mask even when a check returns early.
    const mode_t mask = ::umask(earlier ? 022 : mode_t(mode));
    const auto restoreMask = qScopeGuard([mask] { ::umask(mask); });
    if (earlier) {
        putEarlierFile(path);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    }
    {
        xlsx::Workbook workbook;
        xlsx::WorkbookFile file(workbook, path);
        file.writeText(0, 0, 0, QStringLiteral("novo"));
        file.commit();
    }
    struct stat status
    {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
    // Only the permission bits are compared.
    QCOMPARE(int(status.st_mode & 0777), expected);
}

void tst_WorkbookFile::systemCalls_data()
{
    QTest::addColumn<bool>("earlier");

    QTest::newRow("new file") << false;
    QTest::newRow("replacing an earlier file") << true;
}

// What reaches the system, in order. The umask is the process's: another thread of the host
// that creates a file while it is changed, even for a moment, makes that file open to all. The
// new file's data must be on the disk before its name replaces the earlier file's, and the
// folder that holds the name synced after, or a power loss can leave an empty file in its place.
void tst_WorkbookFile::systemCalls()
{
    QFETCH(bool, earlier);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calls.xlsx"));
    if (earlier)
        putEarlierFile(path);
    // The list is cleared so that only this row's calls count. The guard turns listening off even
    // when a check returns early.
    systemcalls::heard().clear();
    systemcalls::listening = true;
    const auto stopListening = qScopeGuard([] { systemcalls::listening = false; });
    {
        xlsx::Workbook workbook;
        xlsx::WorkbookFile file(workbook, path);
        file.writeText(0, 0, 0, QStringLiteral("novo"));
        file.commit();
    }
    systemcalls::listening = false;

    // The staged file's name is the target's with a random ending.
    const QRegularExpression staged(QRegularExpression::escape(path)
                                    + QStringLiteral("\\.[A-Za-z0-9]{6}(?=$| )"));
    QStringList calls;
    for (QString call : std::as_const(systemcalls::heard())) {
        // Kept are umask calls and calls that touch this test's folder.
        if (!call.startsWith(QLatin1StringView("umask")) && !call.contains(dir.path()))
            continue; // the writer's own scratch files elsewhere
        // The staged name is the path plus a dot and six letters or digits, followed by the end or
        // a space. It is replaced before the path, which is its prefix; the other order would
        // leave "TARGET.xxxxxx".
        call.replace(staged, QStringLiteral("STAGED"));
        call.replace(path, QStringLiteral("TARGET"));
        call.replace(dir.path(), QStringLiteral("FOLDER"));
        calls.append(call);
    }
    // The same sequence holds for a new file and a replaced one: no umask call, the data synced
    // under its staged name, then the rename, then the folder sync. "PK" opens a zip archive,
    // which an xlsx file is.
    QCOMPARE(calls, (QStringList{"sync STAGED", "rename STAGED TARGET", "sync FOLDER"}));
    QCOMPARE(contents(path).left(2), QByteArray("PK"));
}

void tst_WorkbookFile::millionCellsInLittleMemory()
{
    // Held in memory, a million cells take well over 100 MB; streamed, a few.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xlsx"));
    const long before = peakResidentKib();
    QVERIFY(before > 0);
    {
        xlsx::Workbook workbook;
        xlsx::WorkbookFile file(workbook, path);
        // 100000 rows × 10 columns make one million numbers. A file over 1000000 bytes shows that
        // they reached the disk.
        for (int row = 0; row < 100000; ++row) {
            for (int column = 0; column < 10; ++column)
                file.writeNumber(0, row, column, row + column / 10.0);
        }
        file.commit();
    }
    QVERIFY(QFileInfo(path).size() > 1000000);
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer holds freed blocks in quarantine and adds its shadow memory, so the peak
    // says nothing of the writer here; the plain build's run of this test checks it.
    QSKIP("peak memory is not the writer's under AddressSanitizer");
#endif
    const long grown = peakResidentKib() - before;
    // The peak may grow by less than 40 MiB, counted as 40 × 1024 KiB.
    QVERIFY2(grown < 40 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(grown)));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Only an argument list of exactly "--write-rows N path" runs the helper. Any other runs the
    // tests, with the arguments passed on to QTest.
    if (arguments.size() == 4 && arguments.at(1) == QLatin1StringView("--write-rows"))
        return writeRows(arguments.at(2).toInt(), arguments.at(3));
    tst_WorkbookFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WorkbookFile.moc"
