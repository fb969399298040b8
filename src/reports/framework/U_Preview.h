#pragma once

#include <QDialog>
#include <QPointer>

#include <exception>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QHideEvent;
class QShowEvent;
class QToolBar;
class QToolButton;
class TNumEdit;

namespace db {
class Query;
}

namespace report {
class Report;
class Viewer;
} // namespace report

// The window in which a report is shown on screen: page navigation, zoom, printing and
// closing around the report engine's page viewer. It opens maximized and modal.
//
// The report is generated into the viewer when the page box first takes the focus after the
// window is shown, which happens as the window opens; later visits to the page box do not
// generate again. Its first pages show at once and the rest are laid out while the user reads
// them: "Imprime" and "Exportar" wait for the last page, and closing the window stops the
// layout.
//
// Given the data set the report reads as well, the window offers "Exportar" beside "Imprime":
// the export dialog for the report and its rows. Given only a report, the button stays hidden.
class TF_Preview : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(TF_Preview)

public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Shows `Report` (owned by the caller, output device "Screen") modally; returns when the
    // window closes. `DataSet`, when given, is the open query the report reads (also owned by
    // the caller), and "Exportar" shows.
    void Execute(report::Report *Report, db::Query *DataSet = nullptr);

    // Creates the window as F_Preview, shows `Report` in it and releases the window, also when
    // showing fails.
    static void showReport(report::Report *Report, db::Query *DataSet = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildToolBar();
    void buildMenu();

    void FormShow();
    void B_SairClick();
    void B_ImprimeClick();
    void B_ExportarClick();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void AdrockComboBox1Change();
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void ppViewer1PrintMessage(const QString &message);
    void ppViewer1BusyChange(bool busy);
    void ppViewer1Failed(const std::exception_ptr &error);
    void Imprime1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void Sair1Click();

    // The report has been generated into the viewer during this showing.
    bool Executed = false;
    // The rows of the report for the export dialog; null when the caller gave none.
    QPointer<db::Query> m_dataSet;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Exportar = nullptr;
    // The tool bar shows or hides B_Exportar through it.
    QAction *m_exportarAction = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    TNumEdit *NumEdit1 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;
    report::Viewer *ppViewer1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *L_Status = nullptr;
    QMenu *PopupMenu1 = nullptr;
};

// The preview window while one is open.
extern TF_Preview *F_Preview;
