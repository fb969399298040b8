/*
 * Sets up the frame shared by the suite's screens. The constructor recolours the palette, has
 * ui::setUpFormFrame split the dialog into a tool bar and a client area, and adds
 * Panel_Separator_1 as the bar's first item. On its first show that does not come from the window
 * system, the dialog centres itself on its screen's available area.
 */
#include "forms/C_Global_Form5.h"

#include <QScreen>
#include <QShowEvent>

#include "platform/ui/FormFrame.h"
#include "platform/ui/FormToolBar.h"

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    QPalette formPalette = palette();
    formPalette.setColor(QPalette::Window, formPalette.color(QPalette::Button));
    formPalette.setColor(QPalette::WindowText, Qt::white);
    setPalette(formPalette);
    const ui::FormFrame frame = ui::setUpFormFrame(*this, QSize(398, 210));
    Panel_ToolBar = frame.toolBar;
    m_clientArea = frame.clientArea;

    Panel_Separator_1 = Panel_ToolBar->addPanel(QStringLiteral("Panel_Separator_1"), 1);
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later shows are skipped, so a window the user has moved stays where it is.
    if (event->spontaneous() || m_centred)
        return;
    m_centred = true;
    if (QScreen *shownOn = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shownOn->availableGeometry().center());
        move(frame.topLeft());
    }
}
