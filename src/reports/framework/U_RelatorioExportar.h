#pragma once

#include "forms/C_Consult_Form5.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class TF_Print_Form5;

namespace db {
class Query;
}

namespace report {
class Report;
}

// The small window through which a report screen's user saves its rows as a workbook or its
// report as a PDF file: a format, a path and "Salvar", which may be clicked again for another
// file before the window is closed with "Sair" or Esc.
//
// The exports run on a hidden printable form (F_Print_Form5) that the window owns while it lives,
// so the n-th "Excel" save of one opening writes n empty worksheets after "Relatório", and a new
// opening starts over.
class TF_RelatorioExportar : public TF_Consult_Form5
{
    Q_OBJECT

public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;
    Q_DISABLE_COPY(TF_RelatorioExportar)

    // Asks for the file to save to, proposing `suffix` (the selected format's: "xlsx" or "pdf"):
    // the chosen full path, or a null string when the user cancelled.
    using FileChooser = std::function<QString(QWidget *parent, const QString &suffix)>;
    // The save-file dialog (SaveDialog1): `suffix` added to a name typed without an extension,
    // no filter, no folder or title of its own, no overwrite question.
    static QString chooseFileToSave(QWidget *parent, const QString &suffix);
    // What b_arquivo shows: chooseFileToSave unless replaced. Tests put in one that shows
    // nothing; the previous chooser is returned so it can be put back.
    static FileChooser setFileChooser(FileChooser chooser);

    void FormShow(QObject *sender) override;
    void B_LocalizaClick(QObject *sender) override;
    void b_arquivoClick(QObject *sender);

    // Set by exportar_relatorio before the window is shown; the caller keeps ownership.
    db::Query *Q_Registro = nullptr;
    report::Report *ppRelatorio = nullptr;
    // Handed in by the caller and kept; the exports write every field.
    int NumeroTotalColunas = 0;

    QLabel *Label1 = nullptr;
    QComboBox *cxComboFormaExportar = nullptr;
    QLabel *Label11 = nullptr;
    QLineEdit *caminho = nullptr;
    QToolButton *b_arquivo = nullptr;

private:
    void FormCreate(QObject *sender);
    void FormDestroy(QObject *sender);
    // The selected item, or -1 for a typed text that names none.
    int formatIndex() const;

    QPointer<TF_Print_Form5> m_printForm;
};

// Makes TF_Print_Form5::exportar_relatorio show this window. The module does it at start-up.
void registerRelatorioExportar();

extern TF_RelatorioExportar *F_RelatorioExportar;
