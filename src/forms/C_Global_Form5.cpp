#include "forms/C_Global_Form5.h"

#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/ui/FormToolBar.h"

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(398, 210);

    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSize(8);
    setFont(formFont);
    QPalette formPalette = palette();
    formPalette.setColor(QPalette::Window, formPalette.color(QPalette::Button));
    formPalette.setColor(QPalette::WindowText, Qt::white);
    setPalette(formPalette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel_ToolBar = new ui::FormToolBar(this);
    column->addWidget(Panel_ToolBar);
    Panel_Separator_1 = Panel_ToolBar->addPanel(QStringLiteral("Panel_Separator_1"), 1);

    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("clientArea"));
    column->addWidget(m_clientArea, 1);
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous() || m_centred)
        return;
    m_centred = true;
    if (QScreen *shownOn = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shownOn->availableGeometry().center());
        move(frame.topLeft());
    }
}
