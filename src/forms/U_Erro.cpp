#include "forms/U_Erro.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/SilentAbort.h"

TF_Erro *F_Erro = nullptr;

namespace {

const char accountingMarker[] = "CTB_ONLINE";

const db::Dialect &dialect()
{
    return db::Connection::byName(db::DataBaseAlias).dialect();
}

// The window's background: white, a navy frame and a band along the top.
QPixmap backgroundPicture(const QSize &size)
{
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, size.width(), 8), QColor(0, 0, 128));
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    painter.drawRect(QRect(QPoint(1, 1), size - QSize(2, 2)));
    return picture;
}

QFont formFont(bool bold = false)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setBold(bold);
    return font;
}

} // namespace

TF_Erro::TF_Erro(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    setFont(formFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(backgroundPicture(QSize(479, 209)));

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFont(formFont(true));
    SpeedButton1->setStyleSheet(QStringLiteral("color: navy;"));
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 49));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFont(formFont());
    Memo1->setStyleSheet(QStringLiteral("color: navy; background: transparent;"));
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    // The short-cut works with the menu closed too. The text box would take the key for itself,
    // so it hands Enter over explicitly.
    addAction(Fechar1);
    Memo1->installEventFilter(this);

    Memo1->setFocus();

    connect(SpeedButton1, &QToolButton::clicked, this,
            ui::guarded(this, [this] { SpeedButton1Click(); }));
    connect(Fechar1, &QAction::triggered, this, ui::guarded(this, [this] { SpeedButton1Click(); }));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            ui::guarded(this, [this] { Copiarinformaestcnicas1Click(); }));
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            ui::guarded(this, [this](const QPoint &at) {
                PopupMenu1->popup(Memo1->viewport()->mapToGlobal(at));
            }));
}

TF_Erro::~TF_Erro()
{
    if (F_Erro == this)
        F_Erro = nullptr;
}

bool TF_Erro::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Fechar1->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Erro::Translate(QObject *, const std::exception &E)
{
    const QString message = ui::exceptionText(E);
    if (message.contains(QLatin1StringView(accountingMarker), Qt::CaseSensitive))
        accountingRoad(message);
    else
        messageRoad(message);
}

void TF_Erro::accountingRoad(const QString &original)
{
    try {
        db::Query query{db::DataBaseAlias};
        query.setSql(dialect().procedureCall(
            QStringLiteral("VELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA")));
        query.execSql();
    } catch (...) {
        // Nothing was listed: the rows stay on the server for the next time.
        showFailure(std::current_exception(), original);
        return;
    }
    std::exception_ptr failure;
    try {
        showInconsistencies();
    } catch (...) {
        failure = std::current_exception();
    }
    // The rows are cleared whether or not the listing could be shown; a listing that failed
    // is still reported, never silently dropped with its rows.
    try {
        clearInconsistencies();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        showFailure(failure, original);
}

void TF_Erro::showInconsistencies()
{
    // Made for this failure only, and released as soon as the user is done with it.
    QPointer<TF_ProcessarContabilizacaoInconsistencia> listing
        = new TF_ProcessarContabilizacaoInconsistencia;
    F_ProcessarContabilizacaoInconsistencia = listing;
    const auto release = qScopeGuard([&listing] { delete listing.data(); });
    listing->Q_Inconsistencia->close();
    listing->Q_Inconsistencia->open();
    if (!listing->Q_Inconsistencia->isEmpty())
        listing->exec();
}

void TF_Erro::clearInconsistencies()
{
    // The routine's part and the delete go together: when the delete is refused, the rows the
    // routine took are back too, and all of them wait for the next time. On the server both
    // reach only this session's rows.
    db::Transaction work{db::DataBaseAlias};
    db::Query query{db::DataBaseAlias};
    query.setSql(dialect().procedureCall(
        QStringLiteral("VELTO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA")));
    query.execSql();
    query.setSql(QStringLiteral("DELETE FROM velto_fis.inconsistencia_contabilizacao"));
    query.execSql();
    work.commit();
}

void TF_Erro::showFailure(std::exception_ptr failure, const QString &original)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ui::SilentAbort &) {
    } catch (const std::exception &error) {
        // Straight to the message road: a failure that carries the marker itself must not
        // start the accounting road over again.
        messageRoad(ui::exceptionText(error), original);
    } catch (...) {
        messageRoad(QStringLiteral("Unknown exception"), original);
    }
}

void TF_Erro::messageRoad(const QString &message, const QString &original)
{
    QString shown = userText(message);
    m_sMensagemTecnica = message;
    if (!original.isNull()) {
        // The failure that started the accounting road is what the help desk needs most: it
        // stays in the window below the road's own, and is copied with it.
        const QString heading = QStringLiteral("Mensagem original:");
        shown += QStringLiteral("\n\n") + heading + QLatin1Char('\n') + userText(original);
        m_sMensagemTecnica += QStringLiteral("\r\n\r\n") + heading + QStringLiteral("\r\n")
                              + original;
    }
    Memo1->setPlainText(shown);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Memo1->setFocus();
    exec();
}

QString TF_Erro::userText(const QString &message)
{
    try {
        db::Query query{db::DataBaseAlias};
        query.setSql(QStringLiteral("SELECT ")
                     + dialect().functionCall(QStringLiteral("VELTO.PKG_ERRO.MENSAGEM_ERRO"),
                                              {QStringLiteral(":1")})
                     + QStringLiteral(" AS mensagem"));
        query.paramByName(QStringLiteral("1")).setAsString(message);
        query.open();
        return query.isEmpty() ? QString()
                               : query.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (const std::exception &) {
        // The failure being shown may be the loss of the very session that holds the texts.
        // The server's table was seeded from the built-in one, which answers in its place.
        return db::embedded::errorMessage(message);
    }
}

void TF_Erro::SpeedButton1Click()
{
    done(QDialog::Accepted);
}

QString TF_Erro::memoText() const
{
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    QString result;
    for (const QString &line : text.split(QLatin1Char('\n')))
        result += line + QStringLiteral("\r\n");
    return result;
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    const QStringList items{
        QStringLiteral("****** Mensagem Exibida ******"), memoText(),         QString(),
        QStringLiteral("****** Mensagem Técnica ******"), m_sMensagemTecnica,
    };
    QString text;
    for (const QString &item : items)
        text += item + QStringLiteral("\r\n");
    QGuiApplication::clipboard()->setText(text);
}
