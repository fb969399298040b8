// The export dialog as a user meets it through exportar_relatorio: a format, a path, "Salvar"
// once or more, the file dialog, and the ways out. Workbooks are read back with openpyxl, PDF
// files with poppler.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/report/model/DataText.h"
#include "platform/report/model/MemoryPipeline.h"
#include "platform/report/model/Report.h"
#include "platform/ui/DialogRecorder.h"
#include "reports/framework/C_Print_Form5.h"
#include "reports/framework/SpreadsheetLauncher.h"
#include "reports/framework/U_RelatorioExportar.h"
#include "support/ModalWindow.h"
#include "support/PdfTools.h"
#include "support/ScratchDataBase.h"
#include "support/XlsxReader.h"

using SheetLists = QList<QStringList>;

using testsupport::Backend;

namespace {

const QString dataBase = QStringLiteral("Data_Base");
const QString hostConnection = QStringLiteral("tst-export-dialog");

const QString noPath = QStringLiteral(
    "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
const QString exportQuestion = QStringLiteral(
    "Exportação concluída! \nDeseja visualizar a planilha?");
const QString exported = QStringLiteral("Relatório exportado com sucesso");

// "Data_Base" on an empty database of the test's own.
class DataBaseFixture : public testsupport::ScratchDataBase
{
public:
    explicit DataBaseFixture(Backend backend = Backend::Sqlite)
        : ScratchDataBase(backend, hostConnection)
    {}
};

// A one-row query and a one-page report of the same row.
struct Exportable
{
    Exportable()
        : query(dataBase)
        , pipeline(QStringList{QStringLiteral("NOME")})
    {
        query.setSql(QStringLiteral("SELECT 'Paleta' AS DESCRICAO"));
        query.open();
        pipeline.addRow({QStringLiteral("Presunto cozido")});
        report.setPipeline(&pipeline);
        report.detail()->setHeight(10);
        auto *name = report.detail()->add<report::DataText>(QStringLiteral("ppNome"));
        name->setField(QStringLiteral("NOME"));
        name->setGeometry(0, 2, 80, 6);
        report.setDeviceType(report::screenDeviceName);
    }

    DataBaseFixture database;
    db::Query query;
    report::MemoryPipeline pipeline;
    report::Report report;
};

QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class tst_ExportDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void salvar_data();
    void salvar();
    void fileChoice_data();
    void fileChoice();
    void fileDialogProposesTheFormatsSuffix_data();
    void fileDialogProposesTheFormatsSuffix();
    void closes_data();
    void closes();
    void fullDisk_data();
    void fullDisk();

private:
    // Opens the dialog through exportar_relatorio, as a report form would, runs `whileOpen` on
    // it once it is active and closes it on every path.
    void runDialog(Exportable &exportable,
                   const std::function<void(TF_RelatorioExportar &)> &whileOpen);

    std::unique_ptr<ui::DialogRecorder> m_dialogs;
    QStringList m_launched;
    SpreadsheetLauncher m_previousLauncher;
    TF_Print_Form5::RelatorioExportarFactory m_previousFactory;
    TF_RelatorioExportar::FileChooser m_previousChooser;
    QString m_currentDir;
};

void tst_ExportDialog::init()
{
    m_dialogs = std::make_unique<ui::DialogRecorder>();
    m_launched.clear();
    // Never a real program: the launcher notes the file and says it started.
    m_previousLauncher = setSpreadsheetLauncher([this](const QString &path) {
        m_launched.append(path);
        return true;
    });
    // Never a real file dialog: a test that clicks b_arquivo puts in its own answer.
    m_previousChooser = TF_RelatorioExportar::setFileChooser([](QWidget *, const QString &) {
        QTest::qFail("an unexpected file dialog", __FILE__, __LINE__);
        return QString();
    });
    m_previousFactory = TF_Print_Form5::setRelatorioExportarFactory({});
    m_currentDir = QDir::currentPath();
}

void tst_ExportDialog::cleanup()
{
    QDir::setCurrent(m_currentDir);
    TF_Print_Form5::setRelatorioExportarFactory(m_previousFactory);
    TF_RelatorioExportar::setFileChooser(m_previousChooser);
    setSpreadsheetLauncher(m_previousLauncher);
    m_dialogs.reset();
}

void tst_ExportDialog::runDialog(Exportable &exportable,
                                 const std::function<void(TF_RelatorioExportar &)> &whileOpen)
{
    registerRelatorioExportar();
    const TF_Print_Form5::RelatorioExportarFactory registered
        = TF_Print_Form5::setRelatorioExportarFactory({});
    QVERIFY(registered);

    bool ran = false;
    // The dialog's construction lets queued timers run, so the driver is started only once the
    // dialog exists.
    TF_Print_Form5::setRelatorioExportarFactory(
        [&](db::Query &Q_Registro, report::Report &ppRelatorio, int NumeroTotalColunas) {
            QDialog *dialog = registered(Q_Registro, ppRelatorio, NumeroTotalColunas);
            auto *window = qobject_cast<TF_RelatorioExportar *>(dialog);
            QTimer::singleShot(0, dialog, [&, dialog, window] {
                ran = true;
                if (!window)
                    QTest::qFail("the factory made another kind of window", __FILE__, __LINE__);
                else if (!QTest::qWaitForWindowActive(window))
                    QTest::qFail("the export dialog did not become active", __FILE__, __LINE__);
                else
                    whileOpen(*window);
                if (dialog->isVisible())
                    dialog->close();
            });
            return dialog;
        });

    TF_Print_Form5 form;
    form.exportar_relatorio(exportable.query, exportable.report, 4);
    QVERIFY(ran);
    // Released once closed, with the hidden form it owned.
    QVERIFY(!F_RelatorioExportar);
    QVERIFY(!F_Print_Form5);
}

void tst_ExportDialog::salvar_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("saves");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("messages");
    // For a workbook: its sheets after each "Salvar".
    QTest::addColumn<SheetLists>("sheets");

    QTest::newRow("empty path") << "Excel"
                                << "" << 1 << QStringList{} << QStringList{noPath} << SheetLists{};
    QTest::newRow("pdf, bare name") << "PDF"
                                    << "relatorio" << 1 << QStringList{"relatorio.pdf"}
                                    << QStringList{exported} << SheetLists{};
    QTest::newRow("pdf, name ending in .pdf")
        << "PDF"
        << "relatorio.pdf" << 1 << QStringList{"relatorio.pdf.pdf"} << QStringList{exported}
        << SheetLists{};
    // A typed format that names no item is not "Excel".
    QTest::newRow("typed format") << "Word"
                                  << "relatorio" << 1 << QStringList{"relatorio.pdf"}
                                  << QStringList{exported} << SheetLists{};
    QTest::newRow("excel, no extension")
        << "Excel"
        << "planilha" << 1 << QStringList{"planilha"} << QStringList{exportQuestion}
        << SheetLists{{"Relatório", "Sheet2"}};
    // The hidden form's workbook lives as long as the dialog.
    QTest::newRow("excel, saved twice")
        << "Excel"
        << "planilha.xlsx" << 2 << QStringList{"planilha.xlsx"}
        << QStringList{exportQuestion, exportQuestion}
        << SheetLists{{"Relatório", "Sheet2"}, {"Relatório", "Sheet2", "Sheet3"}};
}

void tst_ExportDialog::salvar()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(int, saves);
    QFETCH(QStringList, files);
    QFETCH(QStringList, messages);
    QFETCH(SheetLists, sheets);

    Exportable exportable;
    // Paths as typed: relative to the working folder.
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));

    runDialog(exportable, [&](TF_RelatorioExportar &window) {
        QCOMPARE(window.cxComboFormaExportar->currentText(), QStringLiteral("Excel"));
        window.cxComboFormaExportar->setFocus();
        window.cxComboFormaExportar->setEditText(format);
        QTest::keyClicks(window.caminho, typed);
        for (int save = 0; save < saves; ++save) {
            window.B_Localiza->click();
            if (!sheets.isEmpty()) {
                const QList<testsupport::XlsxSheet> written = testsupport::readWorkbook(
                    dir.filePath(files.first()));
                QCOMPARE(testsupport::sheetNames(written), sheets.at(save));
                QCOMPARE(written.value(0).rows,
                         (QList<QStringList>{{"s|DESCRICAO"}, {"s|Paleta"}}));
            }
        }
        QVERIFY(window.isVisible());
        if (typed.isEmpty())
            QVERIFY(window.caminho->hasFocus());
    });
    QCOMPARE(m_dialogs->texts(), messages);
    QCOMPARE(filesIn(dir), files);
    if (format != QStringLiteral("Excel") && !files.isEmpty())
        QVERIFY(pdftools::pageTexts(dir.filePath(files.first()))
                    .join(u' ')
                    .contains(QStringLiteral("Presunto cozido")));
}

void tst_ExportDialog::fileChoice_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("path");

    QTest::newRow("cancelled") << QString() << "anterior";
    QTest::newRow("confirmed") << "/tmp/saida/planilha.xlsx"
                               << "/tmp/saida/planilha.xlsx";
}

void tst_ExportDialog::fileChoice()
{
    QFETCH(QString, chosen);
    QFETCH(QString, path);

    Exportable exportable;
    runDialog(exportable, [&](TF_RelatorioExportar &window) {
        QWidget *shownOver = nullptr;
        TF_RelatorioExportar::setFileChooser([&](QWidget *parent, const QString &) {
            shownOver = parent;
            return chosen;
        });
        QTest::keyClicks(window.caminho, QStringLiteral("anterior"));
        window.b_arquivo->click();
        QCOMPARE(shownOver, &window);
        QCOMPARE(window.caminho->text(), path);
    });
    QVERIFY(m_dialogs->texts().isEmpty());
}

void tst_ExportDialog::fileDialogProposesTheFormatsSuffix_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");   // in the file dialog
    QTest::addColumn<QString>("path");    // then in the path box
    QTest::addColumn<QString>("written"); // by "Salvar"

    QTest::newRow("excel") << "Excel"
                           << "planilha"
                           << "planilha.xlsx"
                           << "planilha.xlsx";
    // "Salvar" adds ".pdf" to the path box's text.
    QTest::newRow("pdf") << "PDF"
                         << "relatorio"
                         << "relatorio"
                         << "relatorio.pdf";
    QTest::newRow("pdf, extension typed") << "PDF"
                                          << "relatorio.pdf"
                                          << "relatorio"
                                          << "relatorio.pdf";
}

// The real file dialog, as a user fills it in: a name without an extension gets the chosen
// format's, and "Salvar" then writes the file under the name the user saw.
void tst_ExportDialog::fileDialogProposesTheFormatsSuffix()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QString, path);
    QFETCH(QString, written);

    // The dialog Qt draws itself, whichever the platform offers.
    const bool nativeDialogs = !QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    const auto restore = qScopeGuard([nativeDialogs] {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, !nativeDialogs);
    });
    // What init() put aside: the chooser the dialog has of its own.
    TF_RelatorioExportar::setFileChooser(m_previousChooser);

    Exportable exportable;
    QTemporaryDir dir;
    runDialog(exportable, [&](TF_RelatorioExportar &window) {
        window.cxComboFormaExportar->setEditText(format);
        testsupport::driveModal(
            [] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); },
            [&] { window.b_arquivo->click(); },
            [&](QWidget &fileDialog) {
                auto *name = fileDialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(dir.filePath(typed));
                QTest::keyClick(name, Qt::Key_Return);
            });
        QCOMPARE(window.caminho->text(), dir.filePath(path));
        window.B_Localiza->click();
    });
    QCOMPARE(filesIn(dir), QStringList{written});
}

void tst_ExportDialog::closes_data()
{
    QTest::addColumn<bool>("escape");

    QTest::newRow("Sair") << false;
    QTest::newRow("Esc in the path box") << true;
}

void tst_ExportDialog::closes()
{
    QFETCH(bool, escape);

    Exportable exportable;
    int sairClicks = -1;
    bool closed = false;
    runDialog(exportable, [&](TF_RelatorioExportar &window) {
        QSignalSpy clicks(window.B_Sair, &QToolButton::clicked);
        if (escape)
            QTest::keyClick(window.caminho, Qt::Key_Escape);
        else
            window.B_Sair->click();
        sairClicks = int(clicks.count());
        closed = !window.isVisible();
    });
    QCOMPARE(sairClicks, 1);
    QVERIFY(closed);
    QVERIFY(m_dialogs->texts().isEmpty());
}

void tst_ExportDialog::fullDisk_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("reason");
    // Whether the dialog asks before it replaces the file.
    QTest::addColumn<bool>("asks");

    QTest::newRow("PDF") << "PDF"
                         << "relatorio"
                         << "relatorio.pdf"
                         << "Não há espaço livre no disco" << true;
    QTest::newRow("Excel") << "Excel"
                           << "planilha.xlsx"
                           << "planilha.xlsx"
                           << "No space left on device" << false;
}

// A disk that fills up while the file is written: the message says so, the file saved there
// before is still there byte for byte, and no half-written copy is left beside it.
//
// The disk is an 8 KiB file system mounted in a namespace of the test's own; the test runs
// itself again in there, where SMALL_DISK names the mount point.
void tst_ExportDialog::fullDisk()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, reason);
    QFETCH(bool, asks);
    const QByteArray earlier("the report saved last week");

    const QString smallDisk = qEnvironmentVariable("PCP050_TEST_SMALL_DISK");
    if (smallDisk.isEmpty()) {
        QTemporaryDir mountPoint;
        QProcess child;
        child.start(QStringLiteral("unshare"),
                    {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                     QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount -t tmpfs -o size=8k tmpfs \"$1\" || exit 90\n"
                                    "PCP050_TEST_SMALL_DISK=\"$1\" exec \"$2\" \"$3\"\n"),
                     QStringLiteral("sh"), mountPoint.path(),
                     QCoreApplication::applicationFilePath(),
                     QStringLiteral("fullDisk:") + QLatin1StringView(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        return;
    }

    const QString target = QDir(smallDisk).filePath(written);
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), qint64(earlier.size()));
    }
    // Enough rows that neither file fits in what is left of the disk.
    Exportable exportable;
    exportable.query.close();
    exportable.query.setSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "SELECT 'Paleta suína resfriada, lote ' || i AS DESCRICAO FROM n"));
    exportable.query.open();
    for (int row = 1; row < 300; ++row)
        exportable.pipeline.addRow({QStringLiteral("Presunto cozido %1").arg(row)});
    QVERIFY(QDir::setCurrent(smallDisk));
    // The user means to replace last week's file.
    if (asks)
        m_dialogs->addAnswer(QMessageBox::Yes);

    runDialog(exportable, [&](TF_RelatorioExportar &window) {
        window.cxComboFormaExportar->setEditText(format);
        QTest::keyClicks(window.caminho, typed);
        window.B_Localiza->click();
        QVERIFY(window.isVisible());
    });
    const QStringList messages = m_dialogs->texts();
    QVERIFY2(messages.size() == (asks ? 2 : 1), qPrintable(messages.join(u'|')));
    if (asks) {
        QCOMPARE(messages.first(), QStringLiteral("O Arquivo informado já existe. \n"
                                                  "Deseja sobrescrever o arquivo existente?"));
    }
    QVERIFY2(messages.last().contains(
                 QStringLiteral("Não foi possível gravar o arquivo \"%1\"").arg(target)),
             qPrintable(messages.last()));
    QVERIFY2(messages.last().contains(reason), qPrintable(messages.last()));
    QVERIFY(m_launched.isEmpty());
    QCOMPARE(QDir(smallDisk).entryList(QDir::Files | QDir::Hidden), QStringList{written});
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), earlier);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    tst_ExportDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ExportDialog.moc"
