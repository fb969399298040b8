#pragma once

#include <QDialog>
#include <QString>

#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The suite's error window. Its Translate is the module's exception handler once the host has
// handed its connection over: the user reads the database's text for the failure, and can copy
// that together with the raw message for the help desk. Failures of the accounting integration
// instead list the accounting inconsistencies the server holds, and the server's rows are
// cleared afterwards; when that road fails in turn, the window shows its failure with the
// original message below it.
class TF_Erro : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;
    Q_DISABLE_COPY(TF_Erro)

    void Translate(QObject *Sender, const std::exception &E);

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    QString sMensagemTecnica() const { return m_sMensagemTecnica; }
    // The text box's contents as the clipboard receives them: every line ends with CR LF.
    QString memoText() const;

    QLabel *Image1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Image2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copiarinformaestcnicas1 = nullptr;
    QAction *Fechar1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void accountingRoad(const QString &original);
    void showInconsistencies();
    void clearInconsistencies();
    // A failure of the accounting road itself, shown in this window like any other, with the
    // message that started the road.
    void showFailure(std::exception_ptr failure, const QString &original);
    // Shows a failure; `original`, when given, is the message that started the accounting road.
    void messageRoad(const QString &message, const QString &original = QString());
    // The database's text for a raw failure message.
    static QString userText(const QString &message);

    QString m_sMensagemTecnica;
};

// The module-wide instance, created at start-up and freed by LibExit. A plain pointer, set while
// the library loads, so it must be initialised statically.
extern TF_Erro *F_Erro;
