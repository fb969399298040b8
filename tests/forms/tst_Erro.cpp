#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <stdexcept>

#include "forms/U_Erro.h"
#include "platform/db/Connection.h"
#include "session/PlantDatabase.h"
#include "session/U_Datamodule_Library.h"
#include "support/AttachedPlant.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {

const char hostConnection[] = "tst-erro-host";
const QString duplicateText = QStringLiteral(
    "Registro já cadastrado: a informação não pode ser gravada em duplicidade.");

class Plant : public testsupport::AttachedPlant
{
public:
    explicit Plant(Backend backend) : AttachedPlant(backend, hostConnection) {}

    int inconsistencies()
    {
        QSqlQuery query(database);
        query.exec(QStringLiteral("SELECT count(*) FROM velto_fis.inconsistencia_contabilizacao"));
        return query.next() ? query.value(0).toInt() : -1;
    }
};

// Answers the error window like a user: notes what it says, then closes it with the OK button
// or the Enter key.
class User : public QObject
{
public:
    explicit User(bool useEnter = false)
        : m_useEnter(useEnter)
    {
        qApp->installEventFilter(this);
    }
    ~User() override { qApp->removeEventFilter(this); }

    QStringList shownTexts;
    bool wasModal = true;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *window = qobject_cast<TF_Erro *>(object);
        if (!window || event->type() != QEvent::Show)
            return false;
        shownTexts.append(window->Memo1->toPlainText());
        wasModal = wasModal && window->isModal();
        QPointer<TF_Erro> guard = window;
        const bool useEnter = m_useEnter;
        QTimer::singleShot(0, this, [guard, useEnter] {
            if (!guard)
                return;
            if (useEnter)
                QTest::keyClick(guard->Memo1, Qt::Key_Return);
            else
                guard->SpeedButton1->click();
        });
        return false;
    }

private:
    bool m_useEnter;
};

} // namespace

class tst_Erro : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void layout();
    void messageRoad_data();
    void messageRoad();
    void enterCloses();
    void copyTechnicalInformation();
    void twoExceptionsCopyTheSecond();
    void accountingRoadWithNothingToList_data();
    void accountingRoadWithNothingToList();
    void accountingRoadClearsAfterAFailedListing();

private:
    QTemporaryDir m_configDir;
};

void tst_Erro::initTestCase()
{
    qputenv("PCP050_CONFIG", QFile::encodeName(m_configDir.filePath(QStringLiteral("none.ini"))));
}

void tst_Erro::cleanup()
{
    TF_Erro::setInconsistencyListing({});
}

void tst_Erro::layout()
{
    TF_Erro window;
    QCOMPARE(window.objectName(), QStringLiteral("F_Erro"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Mensagem"));
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window.size(), QSize(479, 208));
    for (const char *name : {"Image1", "SpeedButton1", "Image2", "Memo1", "PopupMenu1",
                             "Copiarinformaestcnicas1", "Fechar1"})
        QVERIFY2(window.findChild<QObject *>(QLatin1String(name)), name);
    QCOMPARE(window.SpeedButton1->text(), QStringLiteral("&OK"));
    QCOMPARE(window.SpeedButton1->geometry(), QRect(270, 169, 100, 25));
    QCOMPARE(window.Memo1->geometry(), QRect(159, 71, 305, 90));
    QVERIFY(window.Memo1->isReadOnly());
    QCOMPARE(window.Copiarinformaestcnicas1->text(), QStringLiteral("Copiar informações técnicas"));
    QCOMPARE(window.Fechar1->text(), QStringLiteral("Fechar"));
    QCOMPARE(window.sMensagemTecnica(), QString());
}

void tst_Erro::messageRoad_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        QTest::addRow("known text:%s", b.constData())
            << backend << QStringLiteral("ORA-00001: unique constraint (VELTO.PK) violated")
            << duplicateText;
        QTest::addRow("marker in lower case:%s", b.constData())
            << backend << QStringLiteral("ctb_online: lançamento recusado")
            << QStringLiteral("ctb_online: lançamento recusado");
    }
}

void tst_Erro::messageRoad()
{
    QFETCH(Backend, backend);
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    Plant plant(backend);
    TF_Erro window;
    User user;
    window.Translate(nullptr, std::runtime_error(raw.toStdString()));
    QCOMPARE(user.shownTexts, QStringList{shown});
    QVERIFY(user.wasModal);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(window.Memo1->toPlainText(), shown);
    QCOMPARE(window.sMensagemTecnica(), raw);
}

void tst_Erro::enterCloses()
{
    Plant plant(Backend::Sqlite);
    TF_Erro window;
    User user(true);
    window.Translate(nullptr, std::runtime_error("ORA-00001: x"));
    QCOMPARE(user.shownTexts, QStringList{duplicateText});
    QVERIFY(!window.isVisible());
}

void tst_Erro::copyTechnicalInformation()
{
    Plant plant(Backend::Sqlite);
    TF_Erro window;
    User user;
    window.Translate(nullptr, std::runtime_error("ORA-00001: unique constraint violated"));
    window.Copiarinformaestcnicas1->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("****** Mensagem Exibida ******\r\n") + duplicateText
                 + QStringLiteral("\r\n\r\n\r\n****** Mensagem Técnica ******\r\n"
                                  "ORA-00001: unique constraint violated\r\n"));
}

void tst_Erro::twoExceptionsCopyTheSecond()
{
    Plant plant(Backend::Sqlite);
    TF_Erro window;
    User user;
    window.Translate(nullptr, std::runtime_error("ORA-00001: first"));
    window.Translate(nullptr, std::runtime_error("linha 1\nlinha 2"));
    QCOMPARE(user.shownTexts.size(), 2);
    window.Copiarinformaestcnicas1Click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("****** Mensagem Exibida ******\r\nlinha 1\r\nlinha 2\r\n\r\n\r\n"
                            "****** Mensagem Técnica ******\r\nlinha 1\nlinha 2\r\n"));
}

void tst_Erro::accountingRoadWithNothingToList_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Erro::accountingRoadWithNothingToList()
{
    QFETCH(Backend, backend);
    Plant plant(backend);
    plant.exec(QStringLiteral(
        "INSERT INTO velto_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, "
        "especie, documento, descricao_erro) VALUES "
        "(1, '2024-03-01 00:00:00', 10, 'NF', '123', 'Conta sem contrapartida')"));
    TF_Erro window;
    User user;
    window.Translate(nullptr, std::runtime_error("ORA-00001: before"));
    int listings = 0;
    TF_Erro::setInconsistencyListing([&] { ++listings; });
    window.Translate(nullptr, std::runtime_error("ORA-20100: CTB_ONLINE - falha na integração"));
    QCOMPARE(listings, 1);
    // The window itself stays away, and its technical text is the earlier one.
    QCOMPARE(user.shownTexts.size(), 1);
    QCOMPARE(window.sMensagemTecnica(), QStringLiteral("ORA-00001: before"));
    QCOMPARE(plant.inconsistencies(), 0);
}

void tst_Erro::accountingRoadClearsAfterAFailedListing()
{
    Plant plant(Backend::Sqlite);
    plant.exec(QStringLiteral(
        "INSERT INTO velto_fis.inconsistencia_contabilizacao (codigo_empresa, chave) "
        "VALUES (1, 10)"));
    TF_Erro::setInconsistencyListing([] { throw std::runtime_error("listing failed"); });
    TF_Erro window;
    User user;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             window.Translate(nullptr, std::runtime_error("CTB_ONLINE")));
    QCOMPARE(plant.inconsistencies(), 0);
    QVERIFY(user.shownTexts.isEmpty());
}

QTEST_MAIN(tst_Erro)
#include "tst_Erro.moc"
