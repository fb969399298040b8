#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

#include "platform/xlsx/Workbook.h"

class QPrintDialog;
class QToolButton;

namespace db {
class Query;
}

namespace report {
class Report;
}

namespace ui {
class FormToolBar;
}

// The base of the suite's report screens: a small fixed window whose white tool bar carries
// "Visualiza" (the report on screen), "Imprime" (on paper) and "Sair", and the hidden
// "Exportar" and "Envia". A report screen derives from it, fills clientArea() with its filter
// fields and runs the report in its own B_VisualizaClick.
//
// Clicks on B_Visualiza and B_Imprime run through a guard: the focused field first gives up the
// focus, so its exit check runs and the report reads committed values; a click that arrives while
// a run of the same form is still going (a modal preview, or the report engine letting events
// through while it works) is ignored without a word.
//
// Enter moves to the next field (see ui::navigateOnEnter). The tool bar's captions and hints, the
// form's caption and the message boxes' captions and buttons follow the language chosen through
// ui::TranslationDispatcher (Portuguese, Spanish, English); the derived screen's own texts stay
// as written.
//
// A derived report form:
//   - overrides B_VisualizaClick (and calls this class's version first); when one handler serves
//     both buttons, it binds B_Imprime to it in its constructor:
//         setImprimeHandler([this](QObject *sender) { B_VisualizaClick(sender); });
//     and tells a print run by `sender == B_Imprime`;
//   - ends a run quietly after its own warning with ui::abortSilently();
//   - overrides FormShow (calling this class's version first) for its defaults on show.
//
// The exports write a query's rows into a workbook (the cells are described in QueryWorkbook.h)
// or a report into a PDF file. No file is ever left half-written: a failed export leaves an
// earlier file at the path as it was.
class TF_Print_Form5 : public QDialog
{
    Q_OBJECT

public:
    // A click handler gets the button clicked.
    using ClickHandler = std::function<void(QObject *sender)>;

    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;
    Q_DISABLE_COPY(TF_Print_Form5)

    // Shows `Report` in a new preview window, modal, and releases the window when the user has
    // closed it or showing failed (the failure goes on to the caller). The caller sets the
    // report's output device to "Screen" beforehand. Given the data set the report reads, the
    // preview also offers both to the export dialog.
    void Preview(QObject *sender, report::Report &Report, db::Query *DataSet = nullptr);

    // Writes the query into an xlsx workbook at `caminho` (used as given), replacing a file there
    // without asking: the sheet "Relatório", then one more empty worksheet for every export made
    // with this form, as the form's workbook keeps its worksheets between exports. Then asks
    // whether to open the file in a spreadsheet program. A failure is answered with a message
    // naming the file and the system's reason; nothing goes on to the caller.
    void exportar_excel2(db::Query &Q_Registro, const QString &caminho);
    // Writes the first `NumeroTotalColunas` fields (0: all) into a new workbook at `caminho`,
    // with the cell rules and column widths of writeQuerySheetByText, after asking before it
    // replaces an existing file (on No nothing happens); the form shows the wait cursor
    // meanwhile, and "Relatório exportado com sucesso" at the end. Failures go on to the caller.
    void exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas);
    // Prints the report into a PDF file at `caminho` (used as given), after asking before it
    // replaces an existing file (on No nothing happens), then "Relatório exportado com sucesso".
    // The report keeps the PDF device, the path and the print dialog switched off afterwards.
    // Failures go on to the caller, and the success message is not shown.
    void exportar_pdf(report::Report &ppRelatorio, const QString &caminho);
    // What the export dialog's "Salvar" does once the focused field has let go. An empty path
    // (spaces are a path) gets "Não foi informado o caminho..." and false: the dialog puts the
    // focus into its path box. Format 0 ("Excel") runs exportar_excel2 with the path as typed;
    // any other index ("PDF", or a typed text that picks no item) runs exportar_pdf with ".pdf"
    // appended, even to a path that ends in ".pdf" already.
    bool exportarFormato(int formatIndex, const QString &caminho, db::Query &Q_Registro,
                         report::Report &ppRelatorio);

    // Shows the export dialog ("F_RelatorioExportar") modally for the query and the report, and
    // releases it when it closes, also when showing fails. The dialog's own unit provides it.
    // Nothing of the form is used, so a window that is no report form (the preview) calls it too.
    static void exportar_relatorio(db::Query &Q_Registro, report::Report &ppRelatorio,
                                   int NumeroTotalColunas);
    // Makes the export dialog with its fields set; the caller owns the dialog.
    using RelatorioExportarFactory = std::function<
        QDialog *(db::Query &Q_Registro, report::Report &ppRelatorio, int NumeroTotalColunas)>;
    // Returns the factory it replaces.
    static RelatorioExportarFactory setRelatorioExportarFactory(RelatorioExportarFactory factory);

    // The worksheets the form's exports write ("XLS").
    const xlsx::Workbook &workbook() const { return XLS; }

    // Event handlers; a derived form that handles the same event calls these first.
    virtual void FormShow(QObject *sender);
    // `key` is the character typed (carriage return for Enter) in any field of the form, before
    // the field sees it; setting it to the null character swallows the key.
    virtual void FormKeyPress(QObject *sender, QChar &key);
    virtual void B_VisualizaClick(QObject *sender);
    virtual void B_ImprimeClick(QObject *sender);
    virtual void B_SairClick(QObject *sender);
    // Close the form as B_SairClick does; for derived forms' own buttons.
    void ToolButton6Click(QObject *sender);
    // Shows the printer set-up, modal; the form reads nothing back from it.
    void B_ConfiguraClick(QObject *sender);

    // True while a guarded run of this form is in progress.
    bool runInProgress() const { return BotaoClicado; }

    // The printer set-up dialog ("PrintDialog1"), made at first use.
    QPrintDialog *printDialog();

    // The tool bar and its buttons, left to right.
    ui::FormToolBar *Panel_ToolBar = nullptr;
    QToolButton *B_Visualiza = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Exportar = nullptr;
    QToolButton *B_Envia = nullptr;
    QToolButton *B_Sair = nullptr;
    QWidget *ToolButton1 = nullptr;

protected:
    // What a click on B_Visualiza or B_Imprime runs inside the click guard. By default the
    // virtual B_VisualizaClick and B_ImprimeClick; an empty handler makes the click do nothing.
    void setVisualizaHandler(ClickHandler handler);
    void setImprimeHandler(ClickHandler handler);

    // The area under the tool bar, for the derived form's fields.
    QWidget *clientArea() const { return m_clientArea; }

    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate(QObject *sender);
    void ChamaVisualizaFilho(QObject *sender);
    void ChamaImprimeFilho(QObject *sender);
    void runGuarded(const ClickHandler &handler, QObject *sender);
    void retranslateUi();
    // Opens a written workbook in the desktop's spreadsheet program (see SpreadsheetLauncher.h);
    // when none can be started, a warning and nothing more.
    void AbrirPlanilha(const QString &caminho);
    // Asks before an export replaces an existing file (links followed): true to go on.
    static bool confirmaSobrescrever(const QString &caminho);

    bool BotaoClicado = false;
    ClickHandler EventoVisualizaFilho;
    ClickHandler EventoImprimeFilho;
    xlsx::Workbook XLS;

    QWidget *m_clientArea = nullptr;
    QPointer<QPrintDialog> m_printDialog;
    // The caption this class gave the form: a derived form's own caption is never translated.
    QString m_ownCaption;
    bool m_centred = false;
};

// A hidden instance of the printable form that the export dialog keeps while it is open; null
// otherwise.
extern TF_Print_Form5 *F_Print_Form5;
