#pragma once

#include "forms/C_Global_Form5.h"

class QAction;
class QMenu;
class QToolButton;

// The ordinary screen of the suite: a sizeable frame with "Sair" on its tool bar, Esc doing
// exactly what a click on "Sair" does (handlers a derived form connects to B_Sair included),
// and Enter moving between fields (see ui::navigateOnEnter). The form marks itself as the
// active one in NomeFormularioAtivo while shown.
//
// A derived form adds its buttons after B_Sair with Panel_ToolBar->addButton(), its controls
// in clientArea(), and overrides FormShow (calling this class's version first).
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    // Empties NomeFormularioAtivo, whichever form was shown last.
    ~TF_Single_Form5() override;
    Q_DISABLE_COPY(TF_Single_Form5)

    virtual void FormShow(QObject *sender);
    // `key` is the character typed in any field of the form before the field sees it; setting
    // it to the null character swallows the key.
    virtual void FormKeyPress(QObject *sender, QChar &key);
    virtual void B_SairClick(QObject *sender);
    // Esc: clicks B_Sair.
    void Sair1Click(QObject *sender);

    QToolButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate(QObject *sender);
    void FormDestroy(QObject *sender);
};
