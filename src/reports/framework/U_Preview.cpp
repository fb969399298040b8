/*
 * Builds the modal preview window around a report::Viewer and routes its tool bar, page box, zoom
 * list and context menu to that viewer. The constructor lays out the tool bar, the viewer and the
 * status strip, then connects the handlers. The viewer's own signals feed the page box, the status
 * label, the busy state and error reporting. Generation is lazy: FormShow clears Executed on each
 * showing, and the page box's next focus (NumEdit1Enter) starts the layout once. Execute or
 * showReport hands the viewer its report and runs the dialog; showReport sets F_Preview, and the
 * destructor clears it.
 */
#include "reports/framework/U_Preview.h"

#include "lookup/NumEdit.h"
#include "platform/db/Query.h"
#include "platform/report/devices/Print.h"
#include "platform/report/devices/Viewer.h"
#include "platform/report/model/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FormToolBar.h"
#include "reports/framework/C_Print_Form5.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

// Set only by showReport; a window built directly with the constructor leaves it untouched.
TF_Preview *F_Preview = nullptr;

namespace {

// Text colour of the group captions, applied through paintNavy.
const QColor navy(0, 0, 128);

// The zoom list's items, in the order they are offered and matched.
struct ZoomChoice
{
    // Both the caption shown in the list and the text AdrockComboBox1Change matches the current
    // selection against.
    const char16_t *text;
    report::Viewer::ZoomSetting setting;
    // Read only when setting is Percentage; 0 for the fitted settings.
    int percent;
};

// Index 0 is what FormShow selects and matches the PageWidth the constructor gives the viewer.
// "Tamanho Normal" and "100%" both give 100 percent.
constexpr ZoomChoice zoomChoices[] = {
    {u"Largura da Página", report::Viewer::ZoomSetting::PageWidth, 0},
    {u"Página Inteira", report::Viewer::ZoomSetting::WholePage, 0},
    {u"Tamanho Normal", report::Viewer::ZoomSetting::Percentage, 100},
    {u"10%", report::Viewer::ZoomSetting::Percentage, 10},
    {u"25%", report::Viewer::ZoomSetting::Percentage, 25},
    {u"50%", report::Viewer::ZoomSetting::Percentage, 50},
    {u"75%", report::Viewer::ZoomSetting::Percentage, 75},
    {u"100%", report::Viewer::ZoomSetting::Percentage, 100},
    {u"150%", report::Viewer::ZoomSetting::Percentage, 150},
};

// Ten scroll steps per Page Up or Page Down.
constexpr int stepsPerPage = 10;

// Sets both text roles, so the colour holds whether the widget draws its text as a label or as a
// button.
void paintNavy(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, navy);
    palette.setColor(QPalette::ButtonText, navy);
    widget->setPalette(palette);
}

// The preview's bar is taller than the forms' own, with larger glyphs.
QToolButton *makeCaptionButton(QWidget *parent, const QString &name, const QString &caption,
                               const QString &hint, const QIcon &glyph)
{
    // Buttons 50 pixels high with 24x24 icons fit inside the 55-pixel bar.
    return ui::FormToolBar::makeButton(parent, name, caption, hint, glyph, QSize(65, 50),
                                       QSize(24, 24));
}

QToolButton *makeArrowButton(QWidget *parent, const QString &name, const QString &hint,
                             QStyle::StandardPixmap glyph)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setAutoRaise(true);
    // Clicking a paging button does not take the focus, so the keyboard focus stays where it was,
    // usually the page box.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(25, 25);
    return button;
}

QFrame *makeGroupPanel(QWidget *parent, const QString &name, int width)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // 49 pixels high, so each group fits inside Panel4's 50-pixel row.
    panel->setFixedSize(width, 49);
    return panel;
}

QLabel *makeGroupLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    paintNavy(label);
    return label;
}

} // namespace

TF_Preview::TF_Preview(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(979, 692);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Must run before the connections below, which use its buttons, the page box and the zoom
    // list.
    buildToolBar();
    layout->addWidget(ToolBar1);

    ppViewer1 = new report::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setZoomSetting(report::Viewer::ZoomSetting::PageWidth);
    layout->addWidget(ppViewer1, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    auto *statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = L_Status->font();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    QPalette statusColours = L_Status->palette();
    statusColours.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(statusColours);
    statusLayout->addWidget(L_Status);
    layout->addWidget(Panel1);

    // Its actions are added to the window itself; ppViewer1BusyChange later finds Imprime1 by this
    // object name.
    buildMenu();

    // Every handler but the viewer's failure handler goes through ui::guarded.
    const auto guard = [this](auto handler) { return ui::guarded(this, handler); };
    connect(B_Sair, &QToolButton::clicked, this, guard([this] { B_SairClick(); }));
    connect(B_Imprime, &QToolButton::clicked, this, guard([this] { B_ImprimeClick(); }));
    connect(B_Exportar, &QToolButton::clicked, this, guard([this] { B_ExportarClick(); }));
    connect(SpeedButton3, &QToolButton::clicked, this, guard([this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QToolButton::clicked, this, guard([this] { SpeedButton4Click(); }));
    connect(SpeedButton5, &QToolButton::clicked, this, guard([this] { SpeedButton5Click(); }));
    connect(SpeedButton6, &QToolButton::clicked, this, guard([this] { SpeedButton6Click(); }));
    connect(NumEdit1, &TNumEdit::entered, this, guard([this] { NumEdit1Enter(); }));
    connect(NumEdit1, &TNumEdit::exited, this, guard([this] { NumEdit1Exit(); }));
    connect(NumEdit1, &TNumEdit::keyDown, this,
            guard([this](int key, Qt::KeyboardModifiers modifiers) {
                NumEdit1KeyDown(key, modifiers);
            }));
    // Only a choice the user makes changes the zoom; FormShow resets the list quietly.
    connect(AdrockComboBox1, &QComboBox::activated, this,
            guard([this] { AdrockComboBox1Change(); }));
    connect(ppViewer1, &report::Viewer::pageChanged, this,
            guard([this] { ppViewer1PageChange(); }));
    connect(ppViewer1, &report::Viewer::statusChanged, this,
            guard([this] { ppViewer1StatusChange(); }));
    connect(ppViewer1, &report::Viewer::printMessage, this,
            guard([this](const QString &message) { ppViewer1PrintMessage(message); }));
    connect(ppViewer1, &report::Viewer::busyChanged, this,
            guard([this](bool busy) { ppViewer1BusyChange(busy); }));
    // Not guarded: ppViewer1Failed shows the error itself through ui::reportException.
    connect(ppViewer1, &report::Viewer::failed, this,
            [this](const std::exception_ptr &error) { ppViewer1Failed(error); });

    // The page box is where the window starts: taking the focus there fills the viewer.
    NumEdit1->setFocus();
}

TF_Preview::~TF_Preview()
{
    // Cleared only when the global still names this window, so destroying another instance leaves
    // a newer F_Preview in place.
    if (F_Preview == this)
        F_Preview = nullptr;
}

void TF_Preview::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    // The selector names ToolBar1, so the border applies to the bar and not to the widgets placed
    // on it.
    ToolBar1->setStyleSheet(
        QStringLiteral("QToolBar#ToolBar1 { border-bottom: 1px solid palette(mid); }"));

    B_Sair = makeCaptionButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                               QStringLiteral("Fechar a janela"),
                               style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Imprime = makeCaptionButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                  QStringLiteral("Imprimir o relatório"),
                                  QIcon::fromTheme(QStringLiteral("document-print"),
                                                   style()->standardIcon(QStyle::SP_FileIcon)));
    B_Exportar = makeCaptionButton(ToolBar1, QStringLiteral("B_Exportar"),
                                   QStringLiteral("&Exportar"),
                                   QStringLiteral("Exportar o relatório"),
                                   QIcon::fromTheme(QStringLiteral("document-export"),
                                                    style()->standardIcon(
                                                        QStyle::SP_DialogSaveButton)));
    ToolBar1->addWidget(B_Sair);
    ToolBar1->addWidget(B_Imprime);
    // A widget on a tool bar shows and hides through its action; hidden until a data set comes.
    m_exportarAction = ToolBar1->addWidget(B_Exportar);
    m_exportarAction->setVisible(false);

    // An empty 8-pixel widget that spaces the buttons from the paging and zoom groups.
    auto *divider = new QWidget(ToolBar1);
    divider->setObjectName(QStringLiteral("ToolButton7"));
    divider->setFixedWidth(8);
    ToolBar1->addWidget(divider);

    auto *panel4 = new QFrame(ToolBar1);
    panel4->setObjectName(QStringLiteral("Panel4"));
    panel4->setFrameStyle(QFrame::NoFrame);
    panel4->setFixedSize(543, 50);
    auto *panel4Layout = new QHBoxLayout(panel4);
    panel4Layout->setContentsMargins(0, 0, 0, 0);
    panel4Layout->setSpacing(4);

    // Paging group.
    QFrame *panel2 = makeGroupPanel(panel4, QStringLiteral("Panel2"), 155);
    auto *pagingLayout = new QVBoxLayout(panel2);
    pagingLayout->setContentsMargins(2, 1, 2, 1);
    pagingLayout->setSpacing(0);
    pagingLayout->addWidget(
        makeGroupLabel(panel2, QStringLiteral("Label2"), QStringLiteral("Paginação")));
    auto *pagingRow = new QHBoxLayout;
    pagingRow->setSpacing(0);
    SpeedButton3 = makeArrowButton(panel2, QStringLiteral("SpeedButton3"),
                                   QStringLiteral("Primeira página"), QStyle::SP_MediaSkipBackward);
    SpeedButton4 = makeArrowButton(panel2, QStringLiteral("SpeedButton4"),
                                   QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward);
    NumEdit1 = new TNumEdit(panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setFixedSize(34, 24);
    NumEdit1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Whole page numbers only; NumEdit1Exit also rounds whatever value the box holds.
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    // Starts at page 1; after that, ppViewer1PageChange keeps it on the viewer's current page.
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    QFont pageFont = NumEdit1->font();
    pageFont.setPointSize(10);
    pageFont.setBold(true);
    NumEdit1->setFont(pageFont);
    SpeedButton5 = makeArrowButton(panel2, QStringLiteral("SpeedButton5"),
                                   QStringLiteral("Próxima página"), QStyle::SP_MediaSeekForward);
    SpeedButton6 = makeArrowButton(panel2, QStringLiteral("SpeedButton6"),
                                   QStringLiteral("Última página"), QStyle::SP_MediaSkipForward);
    pagingRow->addWidget(SpeedButton3);
    pagingRow->addWidget(SpeedButton4);
    pagingRow->addWidget(NumEdit1);
    pagingRow->addWidget(SpeedButton5);
    pagingRow->addWidget(SpeedButton6);
    pagingRow->addStretch();
    pagingLayout->addLayout(pagingRow);
    panel4Layout->addWidget(panel2);

    // Zoom group: 124 pixels for the box, or what its longest entry needs at the platform's font.
    QFrame *panel3 = makeGroupPanel(panel4, QStringLiteral("Panel3"), 138);
    auto *zoomLayout = new QVBoxLayout(panel3);
    zoomLayout->setContentsMargins(4, 1, 4, 1);
    zoomLayout->setSpacing(0);
    zoomLayout->addWidget(makeGroupLabel(panel3, QStringLiteral("Label3"), QStringLiteral("Zoom")));
    AdrockComboBox1 = new QComboBox(panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    for (const ZoomChoice &choice : zoomChoices)
        AdrockComboBox1->addItem(QString::fromUtf16(choice.text));
    AdrockComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int zoomWidth = qMax(124, AdrockComboBox1->sizeHint().width());
    AdrockComboBox1->setFixedWidth(zoomWidth);
    // The panel stays 14 pixels wider than the box, as 138 is to 124. For example, a size hint of
    // 150 gives a 150-pixel box in a 164-pixel panel.
    panel3->setFixedWidth(zoomWidth + 14);
    zoomLayout->addWidget(AdrockComboBox1);
    panel4Layout->addWidget(panel3);
    panel4Layout->addStretch();

    ToolBar1->addWidget(panel4);
}

void TF_Preview::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each entry becomes a window-wide action whose trigger calls the given member handler through
    // ui::guarded.
    const auto addEntry = [this](const QString &name, const QString &caption,
                                 const QKeySequence &shortcut, void (TF_Preview::*handler)()) {
        QAction *action = PopupMenu1->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this,
                ui::guarded(this, [this, handler] { (this->*handler)(); }));
        // The menu belongs to the window: its shortcuts work anywhere in it.
        addAction(action);
    };
    const auto addSeparator = [this](const QString &name) {
        PopupMenu1->addSeparator()->setObjectName(name);
    };
    addEntry(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
             QKeySequence(Qt::CTRL | Qt::Key_P), &TF_Preview::Imprime1Click);
    addSeparator(QStringLiteral("N1"));
    addEntry(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
             QKeySequence(Qt::CTRL | Qt::Key_G), &TF_Preview::Irparapgina1Click);
    addEntry(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
             &TF_Preview::Zoom1Click);
    addSeparator(QStringLiteral("N3"));
    addEntry(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape),
             &TF_Preview::Sair1Click);

    // Context-menu requests that reach the window open PopupMenu1 at the pointer, mapped from
    // window to screen coordinates.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { PopupMenu1->popup(mapToGlobal(position)); });
}

void TF_Preview::Execute(report::Report *Report, db::Query *DataSet)
{
    m_dataSet = DataSet;
    // Set on every call, so the button hides again when a later call gives no rows.
    m_exportarAction->setVisible(DataSet != nullptr);
    // The viewer must have the report before exec shows the window, because the page box's first
    // focus starts generation from it.
    ppViewer1->setReport(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Blocks until the window closes. Showing the window triggers showEvent, and with it FormShow.
    exec();
}

void TF_Preview::showReport(report::Report *Report, db::Query *DataSet)
{
    // F_Preview is set before Execute, so code running inside the modal loop can reach the window.
    // The unique_ptr deletes the window when Execute returns or throws, and the destructor then
    // clears F_Preview.
    F_Preview = new TF_Preview;
    const std::unique_ptr<TF_Preview> window(F_Preview);
    window->Execute(Report, DataSet);
}

void TF_Preview::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, for example when a minimised window is
    // restored. Skipping them keeps that from resetting Executed and the zoom list.
    if (!event->spontaneous())
        ui::handleEvent(this, [this] { FormShow(); });
    QDialog::showEvent(event);
}

void TF_Preview::hideEvent(QHideEvent *event)
{
    // Closing the window while the report is still being laid out stops the layout and frees
    // its pages: nobody will page through them. A window minimised keeps them.
    if (!event->spontaneous())
        ppViewer1->stopGenerating();
    QDialog::hideEvent(event);
}

void TF_Preview::FormShow()
{
    // With Executed false, the page box's next focus generates the report for this showing.
    Executed = false;
    const QSignalBlocker quiet(AdrockComboBox1);
    // Selects "Largura da Página".
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::B_SairClick()
{
    close();
}

void TF_Preview::B_ImprimeClick()
{
    ppViewer1->print();
}

void TF_Preview::B_ExportarClick()
{
    report::Report *shown = ppViewer1->report();
    // m_dataSet is a QPointer, so a query deleted since Execute also reads as null here.
    if (!m_dataSet || !shown)
        return;
    // The PDF route leaves the report on its file device without a print dialog. The report is
    // the caller's: the preview's "Imprime" and the caller's later runs find it as it was.
    const auto restoreOutput = qScopeGuard(
        [shown = QPointer<report::Report>(shown), device = shown->deviceType(),
         file = shown->outputFileName(), dialog = shown->showPrintDialog()] {
            if (!shown)
                return;
            shown->setDeviceType(device);
            shown->setOutputFileName(file);
            shown->setShowPrintDialog(dialog);
        });
    // Every field of the query is offered as a column.
    TF_Print_Form5::exportar_relatorio(*m_dataSet, *shown, m_dataSet->fieldCount());
}

void TF_Preview::SpeedButton3Click()
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click()
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click()
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click()
{
    ppViewer1->lastPage();
}

void TF_Preview::NumEdit1Enter()
{
    // Runs at most once per showing. Without a report nothing starts and Executed stays false.
    if (Executed || !ppViewer1->report())
        return;
    // The first pages show at once; the rest are laid out while the user reads them.
    ppViewer1->startGenerating();
    Executed = true;
}

void TF_Preview::NumEdit1Exit()
{
    // The box reads the page as the whole number it shows (a pasted "2,5" shows as 3), and a
    // number beyond any page goes to the viewer, which answers with the nearest one.
    const double typed = std::round(NumEdit1->value());
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    ppViewer1->gotoPage(int(std::clamp(typed, lowest, highest)));
}

void TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys on the keypad carry KeypadModifier, so it is masked out. Ctrl+End on the keypad then
    // counts as Ctrl, while Ctrl+Shift does not.
    const bool ctrl = (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
    QScrollBar *vertical = ppViewer1->verticalScrollBar();
    QScrollBar *horizontal = ppViewer1->horizontalScrollBar();
    // The scroll bar's maximum is already its range less the visible height.
    const int bottom = vertical->maximum();

    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter applies the typed page without leaving the box.
        NumEdit1Exit();
        break;
    case Qt::Key_PageUp:
        // At the top of a page, PageUp goes to the previous page and shows its bottom. Elsewhere
        // it scrolls up ten single steps; a single step of 20 moves 200 pixels, and setValue stops
        // at 0.
        if (vertical->value() == 0) {
            ppViewer1->priorPage();
            // Reads the maximum again instead of using bottom, because the previous page may have
            // a different height.
            vertical->setValue(vertical->maximum());
        } else {
            vertical->setValue(vertical->value() - stepsPerPage * vertical->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        // At the bottom, PageDown goes to the next page and shows its top; elsewhere it scrolls
        // down ten single steps, stopped at the maximum.
        if (vertical->value() == bottom) {
            ppViewer1->nextPage();
            vertical->setValue(0);
        } else {
            vertical->setValue(vertical->value() + stepsPerPage * vertical->singleStep());
        }
        break;
    case Qt::Key_End:
        // With Ctrl, End and Home change page; without it, they scroll to the bottom or the top of
        // the current page.
        if (ctrl)
            ppViewer1->lastPage();
        else
            vertical->setValue(bottom);
        break;
    case Qt::Key_Home:
        if (ctrl)
            ppViewer1->firstPage();
        else
            vertical->setValue(0);
        break;
    case Qt::Key_Left:
        // The arrow keys scroll one single step; setValue keeps the value inside the bar's range.
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        break;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - vertical->singleStep());
        break;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        break;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + vertical->singleStep());
        break;
    default:
        break;
    }
}

void TF_Preview::AdrockComboBox1Change()
{
    // Applies the first entry whose caption equals the current text: a fitted setting, or a
    // percentage through setZoomPercentage.
    const QString text = AdrockComboBox1->currentText();
    for (const ZoomChoice &choice : zoomChoices) {
        if (text != QString::fromUtf16(choice.text))
            continue;
        if (choice.setting == report::Viewer::ZoomSetting::Percentage)
            ppViewer1->setZoomPercentage(choice.percent);
        else
            ppViewer1->setZoomSetting(choice.setting);
        break;
    }
    // Hands the focus back to the page box, whose key handler drives paging and scrolling.
    // Executed is already set by then, so this does not generate again.
    NumEdit1->setFocus();
}

void TF_Preview::ppViewer1PageChange()
{
    // Keeps the box on the page the viewer actually shows, whether that page came from a button, a
    // key or a typed number. When the viewer answers an out-of-range number with its nearest page,
    // that page replaces the typed one.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange()
{
    L_Status->setText(ppViewer1->statusText());
}

void TF_Preview::ppViewer1PrintMessage(const QString &message)
{
    ui::Dialogs::information(message);
}

void TF_Preview::ppViewer1BusyChange(bool busy)
{
    // Printing and exporting run the report again from its rows: they wait until the layout
    // on screen is done with them.
    B_Imprime->setEnabled(!busy);
    B_Exportar->setEnabled(!busy);
    // Found by the object name set in buildMenu. A disabled action also ignores its Ctrl+P
    // shortcut.
    if (QAction *imprime = findChild<QAction *>(QStringLiteral("Imprime1")))
        imprime->setEnabled(!busy);
}

void TF_Preview::ppViewer1Failed(const std::exception_ptr &error)
{
    // Nothing is shown after a failed run, so the next visit to the page box tries again.
    Executed = false;
    // Shown with this window as parent.
    ui::reportException(this, error);
}

void TF_Preview::Imprime1Click()
{
    // Uses the button's click, so the menu entry and the button run the same guarded handler.
    // click does nothing while the button is disabled.
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click()
{
    // Taking the focus here can also start generation through NumEdit1Enter when this showing has
    // not generated yet.
    NumEdit1->setFocus();
}

void TF_Preview::Zoom1Click()
{
    AdrockComboBox1->setFocus();
}

void TF_Preview::Sair1Click()
{
    // Escape and the menu entry close the window through B_Sair's handler.
    B_Sair->click();
}
