#include "forms/C_Form5.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

#include "platform/ui/EnterNavigation.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FormToolBar.h"
#include "platform/ui/KeyPreview.h"
#include "session/U_VELTO.h"

TF_Single_Form5::TF_Single_Form5(QWidget *parent)
    : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    QPalette formPalette = palette();
    formPalette.setColor(QPalette::WindowText, Qt::black);
    setPalette(formPalette);

    B_Sair = Panel_ToolBar->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                      QStringLiteral("Fechar a tela"),
                                      QStringLiteral("application-exit"),
                                      QStyle::SP_DialogCloseButton);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    // The short-cut works with the menu closed too.
    addAction(Sair1);
    setContextMenuPolicy(Qt::CustomContextMenu);

    connect(B_Sair, &QToolButton::clicked, this,
            ui::guarded(this, [this] { B_SairClick(B_Sair); }));
    connect(Sair1, &QAction::triggered, this, ui::guarded(this, [this] { Sair1Click(Sair1); }));
    connect(this, &QWidget::customContextMenuRequested, this,
            ui::guarded(this, [this](const QPoint &at) { PopupMenu3->popup(mapToGlobal(at)); }));
    new ui::KeyPreview(this, [this](QChar &key) { FormKeyPress(this, key); });

    FormCreate(this);
}

TF_Single_Form5::~TF_Single_Form5()
{
    FormDestroy(this);
}

void TF_Single_Form5::FormCreate(QObject *)
{
    // What the window system queued for the new window happens first; user input waits, as it
    // could only land in a half-made screen.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    FormularioCriado = true;
}

void TF_Single_Form5::FormDestroy(QObject *)
{
    NomeFormularioAtivo.clear();
}

void TF_Single_Form5::FormShow(QObject *)
{
    NomeFormularioAtivo = objectName();
}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &key)
{
    ui::navigateOnEnterKey(this, key);
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject *)
{
    // A click, not a call of B_SairClick: what a derived form connected to the button runs too.
    B_Sair->click();
}

void TF_Single_Form5::showEvent(QShowEvent *event)
{
    TF_Global_Form5::showEvent(event);
    if (!event->spontaneous())
        ui::handleEvent(this, [this] { FormShow(this); });
}

void TF_Single_Form5::keyPressEvent(QKeyEvent *event)
{
    // A field that lets Esc through (no short-cut saw it) still closes the form the same way,
    // never by the dialog's own reject.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Sair1->trigger();
        return;
    }
    TF_Global_Form5::keyPressEvent(event);
}
