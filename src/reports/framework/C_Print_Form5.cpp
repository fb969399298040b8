#include "reports/framework/C_Print_Form5.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QToolButton>

#include <memory>
#include <stdexcept>

#include "platform/db/Query.h"
#include "platform/report/devices/Print.h"
#include "platform/report/model/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EnterNavigation.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/FormToolBar.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/TranslationDispatcher.h"
#include "platform/xlsx/WorkbookFile.h"
#include "reports/framework/ExportProgressDialog.h"
#include "reports/framework/QueryWorkbook.h"
#include "reports/framework/SpreadsheetLauncher.h"
#include "reports/framework/SummarySheet.h"
#include "reports/framework/U_Preview.h"

TF_Print_Form5 *F_Print_Form5 = nullptr;

namespace {

// The Spanish and English texts of the report forms, ":/i18n/C_Print_Form5_es.qm" and "_en".
constexpr QLatin1StringView catalogue(":/i18n/C_Print_Form5");

// The printer the set-up dialog works on; one for the whole module, like the desktop's notion of
// the current printer.
QPrinter &currentPrinter()
{
    static QPrinter printer;
    return printer;
}

TF_Print_Form5::RelatorioExportarFactory &relatorioExportarFactory()
{
    static TF_Print_Form5::RelatorioExportarFactory factory;
    return factory;
}

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    // A form made after the language was chosen starts in that language.
    if (ui::TranslationDispatcher *dispatcher = ui::TranslationDispatcher::instance())
        dispatcher->registerCatalogue(catalogue);

    QPalette formPalette = palette();
    formPalette.setColor(QPalette::WindowText, Qt::black);
    setPalette(formPalette);
    const ui::FormFrame frame = ui::setUpFormFrame(*this, QSize(481, 199));
    Panel_ToolBar = frame.toolBar;
    m_clientArea = frame.clientArea;

    B_Visualiza = Panel_ToolBar->addButton(QStringLiteral("B_Visualiza"), {}, {},
                                           QStringLiteral("document-print-preview"),
                                           QStyle::SP_FileDialogContentsView);
    B_Imprime = Panel_ToolBar->addButton(QStringLiteral("B_Imprime"), {}, {},
                                         QStringLiteral("document-print"),
                                         QStyle::SP_FileDialogDetailedView);
    B_Exportar = Panel_ToolBar->addButton(QStringLiteral("B_Exportar"), {}, {},
                                          QStringLiteral("document-export"),
                                          QStyle::SP_DialogSaveButton);
    B_Envia = Panel_ToolBar->addButton(QStringLiteral("B_Envia"), {}, {},
                                       QStringLiteral("mail-send"), QStyle::SP_ArrowForward);
    B_Sair = Panel_ToolBar->addButton(QStringLiteral("B_Sair"), {}, {},
                                      QStringLiteral("application-exit"),
                                      QStyle::SP_DialogCloseButton);
    ToolButton1 = Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    B_Exportar->setVisible(false);
    B_Envia->setVisible(false);

    retranslateUi();

    connect(B_Sair, &QToolButton::clicked, this,
            ui::guarded(this, [this] { B_SairClick(B_Sair); }));
    new ui::KeyPreview(this, [this](QChar &key) { FormKeyPress(this, key); });

    FormCreate(this);
}

TF_Print_Form5::~TF_Print_Form5()
{
    if (F_Print_Form5 == this)
        F_Print_Form5 = nullptr;
}

void TF_Print_Form5::FormCreate(QObject *)
{
    // Lets what the window system has queued for the new window happen first. User input waits:
    // a click on a form that is still being built could only land in a half-made screen.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // The handlers start as the virtual ones, so a derived form's override is what a click runs;
    // a derived form may bind others after this (setVisualizaHandler, setImprimeHandler).
    EventoVisualizaFilho = [this](QObject *sender) { B_VisualizaClick(sender); };
    EventoImprimeFilho = [this](QObject *sender) { B_ImprimeClick(sender); };
    connect(B_Visualiza, &QToolButton::clicked, this,
            ui::guarded(this, [this] { ChamaVisualizaFilho(B_Visualiza); }));
    connect(B_Imprime, &QToolButton::clicked, this,
            ui::guarded(this, [this] { ChamaImprimeFilho(B_Imprime); }));
    BotaoClicado = false;
}

void TF_Print_Form5::setVisualizaHandler(ClickHandler handler)
{
    EventoVisualizaFilho = std::move(handler);
}

void TF_Print_Form5::setImprimeHandler(ClickHandler handler)
{
    EventoImprimeFilho = std::move(handler);
}

void TF_Print_Form5::ChamaVisualizaFilho(QObject *sender)
{
    runGuarded(EventoVisualizaFilho, sender);
}

void TF_Print_Form5::ChamaImprimeFilho(QObject *sender)
{
    runGuarded(EventoImprimeFilho, sender);
}

void TF_Print_Form5::runGuarded(const ClickHandler &handler, QObject *sender)
{
    // The field being edited gives up the focus now, so its exit check (a code looked up, its
    // description filled in) runs before the report reads the field. What that check raises is
    // reported where it happens; the click goes on.
    if (QWidget *active = focusWidget())
        ui::handleEvent(active, [active] { active->clearFocus(); });

    // A modal preview, or the report engine letting events through while it works, can bring a
    // second click while the first run is still on: one run at a time, for both buttons.
    if (BotaoClicado)
        ui::abortSilently();

    BotaoClicado = true;
    const auto finished = qScopeGuard([self = QPointer<TF_Print_Form5>(this)] {
        if (self)
            self->BotaoClicado = false;
    });
    // A copy: the handler may bind another one while it runs.
    const ClickHandler run = handler;
    if (run)
        run(sender);
}

void TF_Print_Form5::FormShow(QObject *) {}

void TF_Print_Form5::FormKeyPress(QObject *, QChar &key)
{
    ui::navigateOnEnterKey(this, key);
}

void TF_Print_Form5::B_VisualizaClick(QObject *) {}

void TF_Print_Form5::B_ImprimeClick(QObject *) {}

void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Print_Form5::ToolButton6Click(QObject *)
{
    close();
}

QPrintDialog *TF_Print_Form5::printDialog()
{
    if (!m_printDialog) {
        m_printDialog = new QPrintDialog(&currentPrinter(), this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    printDialog()->exec();
}

void TF_Print_Form5::Preview(QObject *, report::Report &Report, db::Query *DataSet)
{
    // The window lives for this one showing: made as F_Preview, released when the user closes
    // it, and also when showing it fails.
    TF_Preview::showReport(&Report, DataSet);
}

void TF_Print_Form5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TF_Print_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_centred) {
        m_centred = true;
        if (QScreen *shownOn = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(shownOn->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    ui::handleEvent(this, [this] { FormShow(this); });
}

void TF_Print_Form5::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close a report form: only "Sair" and the close box do.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Print_Form5::retranslateUi()
{
    // The derived screen's own caption stays as it wrote it, in every language.
    if (windowTitle() == m_ownCaption) {
        m_ownCaption = tr("Relatorio");
        setWindowTitle(m_ownCaption);
    }
    B_Visualiza->setText(tr("&Visualiza"));
    B_Visualiza->setToolTip(tr("Exibir o relatório em vídeo"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    // "Exportar" reads the same in every language.
    B_Exportar->setText(QStringLiteral("E&xportar"));
    B_Exportar->setToolTip(QStringLiteral("Exportar"));
    B_Envia->setText(tr("&Envia"));
    B_Envia->setToolTip(tr("Enviar E-mail"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
}

bool TF_Print_Form5::confirmaSobrescrever(const QString &caminho)
{
    if (!QFileInfo::exists(caminho))
        return true;
    return ui::Dialogs::show(ui::MessageType::Warning,
                             QStringLiteral("O Arquivo informado já existe. \n"
                                            "Deseja sobrescrever o arquivo existente?"),
                             QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void TF_Print_Form5::exportar_excel2(db::Query &Q_Registro, const QString &caminho)
{
    const QString failure = QStringLiteral(
        "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
        "OpenOffice.");
    try {
        // Every export adds a worksheet to the form's workbook, so the n-th export of one form
        // writes n empty worksheets after "Relatório"; the plants' spreadsheets have always
        // looked like that.
        XLS.addWorksheet();
        XLS.renameWorksheet(0, QStringLiteral("Relatório"));
        // Rows that bring a summary along are written as the command writes them: "Relatório"
        // and the summary, and nothing else.
        const SummarySheet *summary = SummarySheet::of(Q_Registro);
        xlsx::Workbook withSummary;
        if (summary) {
            withSummary.renameWorksheet(0, QStringLiteral("Relatório"));
            withSummary.renameWorksheet(withSummary.addWorksheet(), summary->name());
        }
        xlsx::WorkbookFile file(summary ? withSummary : XLS, caminho);
        {
            ExportProgressDialog progress(this, Q_Registro.recordCount());
            writeQuerySheet(Q_Registro, file, 0, [&progress](int rowsDone, int rowCount) {
                progress(rowsDone, rowCount);
            });
        }
        if (summary)
            summary->write(file, 1);
        file.commit();
        const QMessageBox::StandardButton answer
            = ui::Dialogs::show(ui::MessageType::Confirmation,
                                QStringLiteral(
                                    "Exportação concluída! \nDeseja visualizar a planilha?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
                                QStringLiteral(".:: Processo Concluído ::."));
        if (answer == QMessageBox::Yes)
            AbrirPlanilha(caminho);
    } catch (const std::exception &e) {
        // The user's text alone never said what went wrong: the file and the system's reason
        // follow it.
        ui::Dialogs::information(failure + QStringLiteral("\n\n")
                                 + QString::fromStdString(e.what()));
    } catch (...) {
        ui::Dialogs::information(failure);
    }
}

void TF_Print_Form5::AbrirPlanilha(const QString &caminho)
{
    const SpreadsheetLauncher launch = spreadsheetLauncher();
    bool started = false;
    try {
        started = launch && launch(caminho);
    } catch (...) {
        // A program that cannot be started is answered below like a missing one.
    }
    if (started)
        return;
    ui::Dialogs::show(ui::MessageType::Warning,
                      QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o "
                                     "OpenOffice.\nVerifique se algum destes softwares estão "
                                     "instalado!"),
                      QMessageBox::Ok, QMessageBox::NoButton,
                      QStringLiteral(".:: Advertência ::."));
}

void TF_Print_Form5::exportar_excel(db::Query &Q_Registro, const QString &caminho,
                                    int NumeroTotalColunas)
{
    if (!confirmaSobrescrever(caminho))
        return;
    xlsx::Workbook workbook;
    xlsx::WorkbookFile file(workbook, caminho);
    {
        setCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([this] { unsetCursor(); });
        ExportProgressDialog progress(this, Q_Registro.recordCount());
        writeQuerySheetByText(Q_Registro, file, 0, NumeroTotalColunas,
                              [&progress](int rowsDone, int rowCount) {
                                  progress(rowsDone, rowCount);
                              });
    }
    file.commit();
    ui::Dialogs::information(QStringLiteral("Relatório exportado com sucesso"));
}

void TF_Print_Form5::exportar_pdf(report::Report &ppRelatorio, const QString &caminho)
{
    if (!confirmaSobrescrever(caminho))
        return;
    ppRelatorio.setDeviceType(report::pdfFileDeviceName);
    ppRelatorio.setOutputFileName(caminho);
    ppRelatorio.setShowPrintDialog(false);
    report::print(ppRelatorio);
    ui::Dialogs::information(QStringLiteral("Relatório exportado com sucesso"));
}

bool TF_Print_Form5::exportarFormato(int formatIndex, const QString &caminho, db::Query &Q_Registro,
                                     report::Report &ppRelatorio)
{
    if (caminho.isEmpty()) {
        ui::Dialogs::information(QStringLiteral(
            "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        return false;
    }
    if (formatIndex != 0)
        exportar_pdf(ppRelatorio, caminho + QStringLiteral(".pdf"));
    else
        exportar_excel2(Q_Registro, caminho);
    return true;
}

TF_Print_Form5::RelatorioExportarFactory TF_Print_Form5::setRelatorioExportarFactory(
    RelatorioExportarFactory factory)
{
    RelatorioExportarFactory previous = std::move(relatorioExportarFactory());
    relatorioExportarFactory() = std::move(factory);
    return previous;
}

void TF_Print_Form5::exportar_relatorio(db::Query &Q_Registro, report::Report &ppRelatorio,
                                        int NumeroTotalColunas)
{
    const RelatorioExportarFactory &factory = relatorioExportarFactory();
    if (!factory)
        throw std::logic_error("the export dialog is not available in this build");
    // Made for this one showing and released when it closes, also when showing fails.
    const std::unique_ptr<QDialog> dialog(factory(Q_Registro, ppRelatorio, NumeroTotalColunas));
    dialog->exec();
}
