#include "reports/framework/U_RelatorioExportar.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "platform/ui/EventGuard.h"
#include "platform/ui/FormToolBar.h"
#include "reports/framework/C_Print_Form5.h"

TF_RelatorioExportar *F_RelatorioExportar = nullptr;

namespace {

TF_RelatorioExportar::FileChooser &installedFileChooser()
{
    static TF_RelatorioExportar::FileChooser chooser = TF_RelatorioExportar::chooseFileToSave;
    return chooser;
}

// The controls are placed in window coordinates, as the plant's developers know the layout; the
// client area starts under the tool bar.
QRect belowToolBar(int left, int top, int width, int height)
{
    return QRect(left, top - ui::FormToolBar::panelHeight, width, height);
}

QLabel *rightAlignedLabel(const QString &name, const QString &text, const QRect &box,
                          QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(box);
    return label;
}

} // namespace

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent)
    : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);

    QWidget *area = clientArea();
    Label1 = rightAlignedLabel(QStringLiteral("Label1"), QStringLiteral("Formato"),
                               belowToolBar(0, 74, 70, 21), area);
    cxComboFormaExportar = new QComboBox(area);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // A typed text is taken as it stands and never becomes an item.
    cxComboFormaExportar->setEditable(true);
    cxComboFormaExportar->setInsertPolicy(QComboBox::NoInsert);
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(belowToolBar(75, 74, 219, 21));

    Label11 = rightAlignedLabel(QStringLiteral("Label11"), QStringLiteral("Caminho"),
                                belowToolBar(0, 104, 70, 21), area);
    caminho = new QLineEdit(area);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(belowToolBar(75, 104, 331, 21));

    b_arquivo = new QToolButton(area);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setIcon(QIcon::fromTheme(QStringLiteral("folder-open"),
                                        style()->standardIcon(QStyle::SP_DirOpenIcon)));
    b_arquivo->setGeometry(belowToolBar(407, 104, 20, 22));
    connect(b_arquivo, &QToolButton::clicked, this,
            ui::guarded(this, [this] { b_arquivoClick(b_arquivo); }));

    // The base's creation handler has run in its constructor.
    FormCreate(this);
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // The base's destruction handler runs in its destructor, after this one: it only forgets
    // the active form's name, which owes nothing to the hidden form released here.
    FormDestroy(this);
}

void TF_RelatorioExportar::FormCreate(QObject *)
{
    F_RelatorioExportar = this;
    // Never shown: the exports run on it, and its workbook lives as long as this window.
    m_printForm = new TF_Print_Form5;
    F_Print_Form5 = m_printForm;
}

void TF_RelatorioExportar::FormDestroy(QObject *)
{
    delete m_printForm;
    if (F_RelatorioExportar == this)
        F_RelatorioExportar = nullptr;
}

void TF_RelatorioExportar::FormShow(QObject *sender)
{
    TF_Consult_Form5::FormShow(sender);
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *sender)
{
    TF_Consult_Form5::B_LocalizaClick(sender);
    if (!m_printForm->exportarFormato(formatIndex(), caminho->text(), *Q_Registro, *ppRelatorio)) {
        caminho->setFocus();
    }
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    // The file dialog proposes the chosen format's suffix. "Salvar" adds ".pdf" to whatever the
    // path box holds, so a PDF's name goes there without it: chosen as "x", it is saved as
    // "x.pdf", not "x.xlsx.pdf" nor "x.pdf.pdf".
    const bool pdf = formatIndex() != 0;
    const QString suffix = pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx");
    QString chosen = installedFileChooser()(this, suffix);
    if (chosen.isNull())
        return;
    if (pdf && chosen.endsWith(QLatin1StringView(".pdf"), Qt::CaseInsensitive))
        chosen.chop(4);
    caminho->setText(chosen);
}

int TF_RelatorioExportar::formatIndex() const
{
    return cxComboFormaExportar->findText(cxComboFormaExportar->currentText(),
                                          Qt::MatchFixedString);
}

QString TF_RelatorioExportar::chooseFileToSave(QWidget *parent, const QString &suffix)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

TF_RelatorioExportar::FileChooser TF_RelatorioExportar::setFileChooser(FileChooser chooser)
{
    FileChooser previous = std::move(installedFileChooser());
    installedFileChooser() = std::move(chooser);
    return previous;
}

void registerRelatorioExportar()
{
    TF_Print_Form5::setRelatorioExportarFactory(
        [](db::Query &Q_Registro, report::Report &ppRelatorio, int NumeroTotalColunas) {
            auto *dialog = new TF_RelatorioExportar;
            dialog->Q_Registro = &Q_Registro;
            dialog->ppRelatorio = &ppRelatorio;
            dialog->NumeroTotalColunas = NumeroTotalColunas;
            return dialog;
        });
}
