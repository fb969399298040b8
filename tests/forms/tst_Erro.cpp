/*
 * Qt Test suite for the error window TF_Erro. It covers the layout, how Translate turns a raw
 * exception text into a shown text while keeping the raw one as the technical text, closing with
 * OK or Enter, and copying both texts to the clipboard. Much of it follows the accounting road: a
 * failure whose text carries CTB_ONLINE makes Translate list the stored inconsistencies in a modal
 * TF_ProcessarContabilizacaoInconsistencia, run the server routines grava and zera, and delete the
 * rows. Plant provokes such a failure with a trigger on either backend, ServerCalls records what
 * the server ran, and User answers each window as it shows. Translate returns only after its
 * windows close, so a User must exist before each call.
 */
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <utility>

#include "forms/U_Erro.h"
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLocation.h"
#include "platform/db/Query.h"
#include "session/PlantDatabase.h"
#include "session/U_Datamodule_Library.h"
#include "support/AttachedPlant.h"
#include "support/EnvironmentVariable.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {

// Connection name that every Plant of this file hands to AttachedPlant.
const char hostConnection[] = "tst-erro-host";
// Text the window is expected to show for an ORA-00001 failure in place of the raw text.
const QString duplicateText = QStringLiteral(
    "Registro já cadastrado: a informação não pode ser gravada em duplicidade.");

class Plant : public testsupport::AttachedPlant
{
public:
    explicit Plant(Backend backend)
        : AttachedPlant(backend, hostConnection)
    {}

    // Row count seen through the plant's own connection, or -1 when the count query yields no row.
    int inconsistencies()
    {
        QSqlQuery query(database);
        query.exec(QStringLiteral("SELECT count(*) FROM velto_fis.inconsistencia_contabilizacao"));
        return query.next() ? query.value(0).toInt() : -1;
    }

    // A real server failure whose text carries the accounting marker: a trigger on the
    // processes refuses every new row, and the module's own query runs into it.
    std::exception_ptr accountingFailure()
    {
        // On SQLite the schema is named on the trigger and the table is left unqualified, because
        // a SQLite trigger must live in its table's schema. PostgreSQL needs a trigger function
        // first and then the trigger.
        if (fresh.backend() == Backend::Sqlite) {
            execDirect(QStringLiteral(
                "CREATE TRIGGER velto_pcp.ctb_online BEFORE INSERT ON processo BEGIN "
                "SELECT RAISE(ABORT, 'CTB_ONLINE: lançamento recusado'); END"));
        } else {
            execDirect(QStringLiteral(
                "CREATE FUNCTION velto_pcp.ctb_online() RETURNS trigger LANGUAGE plpgsql AS $$ "
                "BEGIN RAISE EXCEPTION 'CTB_ONLINE: lançamento recusado'; END $$"));
            execDirect(
                QStringLiteral("CREATE TRIGGER ctb_online BEFORE INSERT ON velto_pcp.processo "
                               "FOR EACH ROW EXECUTE FUNCTION velto_pcp.ctb_online()"));
        }
        // Returns the exception that db::Query throws on the refused insert. A null pointer means
        // the insert went through, which callers reject with QVERIFY.
        try {
            db::Query query{QStringLiteral("Data_Base")};
            query.setSql(QStringLiteral("INSERT INTO velto_pcp.processo (id_processo, descricao) "
                                        "VALUES (1, 'Cozimento')"));
            query.execSql();
        } catch (...) {
            return std::current_exception();
        }
        return {};
    }
};

// The accounting routines and deletes the server ran, in order, a repeated one noted once. On
// the embedded plant from the connection's statement trace; on PostgreSQL the routines are
// wrapped by ones that note their call, and the table notes its deletes.
class ServerCalls
{
public:
    explicit ServerCalls(Plant &plant)
        : m_plant(plant)
    {
        // The Qt SQLite driver's handle holds the sqlite3 pointer. The statement trace then
        // reports every SQL text the connection runs, with this object as context.
        if (plant.fresh.backend() == Backend::Sqlite) {
            m_handle = *static_cast<sqlite3 *const *>(
                plant.database.driver()->handle().constData());
            sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &ServerCalls::traced, this);
            return;
        }
        // On PostgreSQL the server notes the calls itself in public.chamadas, whose serial n keeps
        // their order.
        plant.execDirect(QStringLiteral("CREATE TABLE public.chamadas (n serial, nome text)"));
        plant.execDirect(QStringLiteral(
            "CREATE FUNCTION public.nota_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "INSERT INTO public.chamadas (nome) VALUES ('delete'); RETURN NULL; END $$"));
        // The trigger is statement-level, so one DELETE notes one "delete" however many rows it
        // removes, even none.
        plant.execDirect(
            QStringLiteral("CREATE TRIGGER nota_delete AFTER DELETE ON %1 "
                           "FOR EACH STATEMENT EXECUTE FUNCTION public.nota_delete()")
                .arg(testsupport::rowTable(plant.database,
                                           QStringLiteral(
                                               "velto_fis.inconsistencia_contabilizacao"))));
        // Each routine is renamed to grava_original or zera_original, still in velto_fis. A
        // wrapper under the old name notes the call and then performs the original, so the
        // module's calls pass through unchanged.
        for (const char *routine : {"grava", "zera"}) {
            const QString name = QLatin1StringView(routine);
            const QString full = QStringLiteral(
                                     "velto_fis.pkg_inconsistencia_contabil_%1_inconsistencia")
                                     .arg(name);
            plant.execDirect(
                QStringLiteral("ALTER FUNCTION %1() RENAME TO %2_original").arg(full, name));
            plant.execDirect(
                QStringLiteral("CREATE FUNCTION %1() RETURNS void LANGUAGE plpgsql AS $$ BEGIN "
                               "INSERT INTO public.chamadas (nome) VALUES ('%2'); "
                               "PERFORM velto_fis.%2_original(); END $$")
                    .arg(full, name));
        }
    }

    ~ServerCalls()
    {
        // The trace callback points at this object, so it is removed before the object goes.
        if (m_handle)
            sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
    }

    // On PostgreSQL reads the noted calls in insertion order through note(), so repeats collapse
    // the same way as on SQLite.
    QStringList names()
    {
        if (!m_handle) {
            QSqlQuery query(m_plant.database);
            query.exec(QStringLiteral("SELECT nome FROM public.chamadas ORDER BY n"));
            while (query.next())
                note(query.value(0).toString());
        }
        return m_names;
    }

private:
    // With SQLITE_TRACE_STMT, the last argument is the statement's SQL text; it is lower-cased so
    // matching ignores case. SQLite ignores the returned value.
    static int traced(unsigned, void *context, void *, void *sql)
    {
        const QString text = QString::fromUtf8(static_cast<const char *>(sql)).toLower();
        auto *self = static_cast<ServerCalls *>(context);
        // A delete counts only when delete is the statement's first word and the statement names
        // the inconsistency table.
        if (text.contains(QLatin1StringView("grava_inconsistencia")))
            self->note(QStringLiteral("grava"));
        else if (text.contains(QLatin1StringView("zera_inconsistencia")))
            self->note(QStringLiteral("zera"));
        else if (text.trimmed().startsWith(QLatin1StringView("delete"))
                 && text.contains(QLatin1StringView("inconsistencia_contabilizacao")))
            self->note(QStringLiteral("delete"));
        return 0;
    }

    // Drops a name equal to the last one noted: grava, grava, zera becomes grava, zera, while
    // grava, zera, grava keeps all three.
    void note(const QString &name)
    {
        if (m_names.isEmpty() || m_names.last() != name)
            m_names.append(name);
    }

    Plant &m_plant;
    // Stays null on PostgreSQL, which is how names() and the destructor tell the two ways apart.
    sqlite3 *m_handle = nullptr;
    QStringList m_names;
};

// Answers the error window like a user: notes what it says, then closes it with the OK button
// or the Enter key.
class User : public QObject
{
public:
    // Filters the whole application, so it sees the Show events of windows that Translate creates
    // and runs itself.
    explicit User(bool useEnter = false)
        : m_useEnter(useEnter)
    {
        qApp->installEventFilter(this);
    }
    ~User() override { qApp->removeEventFilter(this); }

    QStringList shownTexts;
    // Both flags start true and turn false for good once any shown window is not modal.
    bool wasModal = true;
    QStringList listingFooters;
    bool listingsWereModal = true;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Only Show events matter, and returning false passes every event on untouched.
        if (event->type() != QEvent::Show)
            return false;
        if (auto *listing = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(object)) {
            listingFooters.append(listing->footerText());
            listingsWereModal = listingsWereModal && listing->isModal();
            // Closed as a user would, with Esc.
            QPointer<QWidget> guard = listing;
            // Deferred to the event loop so the key arrives once the window's own modal loop is
            // running. The guard skips a window that is already gone.
            QTimer::singleShot(0, this, [guard] {
                if (guard)
                    QTest::keyClick(guard, Qt::Key_Escape);
            });
            return false;
        }
        auto *window = qobject_cast<TF_Erro *>(object);
        if (!window)
            return false;
        // The text is read at Show, before the window can be closed.
        shownTexts.append(window->Memo1->toPlainText());
        wasModal = wasModal && window->isModal();
        QPointer<TF_Erro> guard = window;
        // The flag is copied so the deferred call does not reach back into this filter.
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
    void cleanupTestCase();

    void layout();
    void messageRoad_data();
    void messageRoad();
    void enterCloses();
    void copyTechnicalInformation();
    void twoExceptionsCopyTheSecond();
    void accountingRoad_data();
    void accountingRoad();
    void accountingClearIsAllOrNothing_data();
    void accountingClearIsAllOrNothing();
    void accountingRoadKeepsToItsSession();

private:
    static void showsBothMessages(TF_Erro &window, const QString &shown, const QString &failure);

    // Holds an empty directory, so the none.ini that PCP050_CONFIG points at does not exist.
    QTemporaryDir m_configDir;
    std::optional<testsupport::EnvironmentVariable> m_noMachineConfig;
};

void tst_Erro::initTestCase()
{
    // The machine's own configuration must not leak into the tests.
    m_noMachineConfig.emplace("PCP050_CONFIG",
                              QFile::encodeName(m_configDir.filePath(QStringLiteral("none.ini"))));
}

void tst_Erro::cleanupTestCase()
{
    // Ends the PCP050_CONFIG setting when the suite finishes.
    m_noMachineConfig.reset();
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
        QVERIFY2(window.findChild<QObject *>(QLatin1StringView(name)), name);
    QCOMPARE(window.SpeedButton1->text(), QStringLiteral("&OK"));
    QCOMPARE(window.SpeedButton1->geometry(), QRect(270, 169, 100, 25));
    QCOMPARE(window.Memo1->geometry(), QRect(159, 71, 305, 90));
    QVERIFY(window.Memo1->isReadOnly());
    QCOMPARE(window.Copiarinformaestcnicas1->text(), QStringLiteral("Copiar informações técnicas"));
    QCOMPARE(window.Fechar1->text(), QStringLiteral("Fechar"));
    // Empty before any Translate call.
    QCOMPARE(window.sMensagemTecnica(), QString());
}

void tst_Erro::messageRoad_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        // A known ORA-00001 text is shown as the fixed duplicate message. The marker in lower case
        // does not start the accounting road, and the raw text is shown unchanged.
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
    // Returns only after User has closed the window with OK, which is why the result is Accepted
    // and the window is hidden.
    window.Translate(nullptr, std::runtime_error(raw.toStdString()));
    QCOMPARE(user.shownTexts, QStringList{shown});
    QVERIFY(user.wasModal);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(window.Memo1->toPlainText(), shown);
    // The two texts are kept apart: Memo1 holds the translation, sMensagemTecnica the raw text.
    QCOMPARE(window.sMensagemTecnica(), raw);
}

void tst_Erro::enterCloses()
{
    Plant plant(Backend::Sqlite);
    TF_Erro window;
    User user(true);
    // User(true) closes the window with Return in Memo1 instead of the OK button.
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
    // Layout of the copy: a header line and the shown text, three CRLFs, then a header line and
    // the technical text, ending in CRLF.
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
    // The second call replaces what the first left, so the copy holds only the second exception.
    window.Translate(nullptr, std::runtime_error("linha 1\nlinha 2"));
    QCOMPARE(user.shownTexts.size(), 2);
    window.Copiarinformaestcnicas1Click();
    // Worked case: the shown part has its newline turned into CRLF, while the technical part keeps
    // the raw "\n" between the two lines.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("****** Mensagem Exibida ******\r\nlinha 1\r\nlinha 2\r\n\r\n\r\n"
                            "****** Mensagem Técnica ******\r\nlinha 1\nlinha 2\r\n"));
}

void tst_Erro::accountingRoad_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("listingBroken");
    QTest::addColumn<QString>("listingFooter");
    QTest::addColumn<QString>("errorShown");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        // rows is how many inconsistencies are stored first, and the footer reads Total:N when the
        // listing shows. With no rows, no listing shows at all. With listingBroken, the column
        // descricao_erro is renamed, so the listing's query fails naming that column.
        QTest::addRow("three rows listed:%s", b.constData())
            << backend << 3 << false << QStringLiteral("Total:3") << QString();
        QTest::addRow("nothing to list:%s", b.constData())
            << backend << 0 << false << QString() << QString();
        // The listing's own query is refused: the user reads why, and the rows still go.
        QTest::addRow("listing fails:%s", b.constData())
            << backend << 2 << true << QString() << QStringLiteral("descricao_erro");
    }
}

void tst_Erro::accountingRoad()
{
    QFETCH(Backend, backend);
    QFETCH(int, rows);
    QFETCH(bool, listingBroken);
    QFETCH(QString, listingFooter);
    QFETCH(QString, errorShown);

    Plant plant(backend);
    // Keys 1 to rows, all for company 1.
    for (int row = 1; row <= rows; ++row) {
        plant.exec(QStringLiteral(
                       "INSERT INTO velto_fis.inconsistencia_contabilizacao (codigo_empresa, "
                       "data, chave, especie, documento, descricao_erro) VALUES "
                       "(1, '2024-03-01 00:00:00', ?, 'NF', '123', 'Conta sem contrapartida')"),
                   {row});
    }
    if (listingBroken) {
        plant.execDirect(QStringLiteral("ALTER TABLE velto_fis.inconsistencia_contabilizacao "
                                        "RENAME COLUMN descricao_erro TO descricao_antiga"));
    }
    // Made before the window exists, so only the Translate below meets the failure.
    const std::exception_ptr failure = plant.accountingFailure();
    QVERIFY(failure);

    TF_Erro window;
    User user;
    // An ordinary failure comes first, so the test can see whether the road keeps or replaces that
    // earlier technical text.
    window.Translate(nullptr, std::runtime_error("ORA-00001: before"));
    // Created after all setup, so only calls made by the road are noted.
    ServerCalls calls(plant);
    try {
        // Rethrown to reach it as a std::exception, the type Translate takes.
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1StringView("CTB_ONLINE")),
                 error.what());
        window.Translate(nullptr, error);
    }

    QCOMPARE(user.listingFooters,
             listingFooter.isEmpty() ? QStringList() : QStringList{listingFooter});
    QVERIFY(user.listingsWereModal);
    // The global listing pointer is empty again after the road.
    QCOMPARE(F_ProcessarContabilizacaoInconsistencia, nullptr);
    if (errorShown.isEmpty()) {
        // The error window stays away on this road, and its technical text is the earlier one.
        QCOMPARE(user.shownTexts.size(), 1);
        QCOMPARE(window.sMensagemTecnica(), QStringLiteral("ORA-00001: before"));
    } else {
        QCOMPARE(user.shownTexts.size(), 2);
        QVERIFY2(user.shownTexts.last().contains(errorShown), qPrintable(user.shownTexts.last()));
        showsBothMessages(window, user.shownTexts.last(), errorShown);
    }
    // The same three calls in this order on every data row, including when nothing was listed or
    // the listing failed.
    QCOMPARE(calls.names(), (QStringList{QStringLiteral("grava"), QStringLiteral("zera"),
                                         QStringLiteral("delete")}));
    // Every stored row is gone, in each data row.
    QCOMPARE(plant.inconsistencies(), 0);
}

// The error window shows the failure of the accounting road, and below it the message that
// started the road, which the user can still read and copy: the copy command gives both.
void tst_Erro::showsBothMessages(TF_Erro &window, const QString &shown, const QString &failure)
{
    // The failure that started the road.
    const QString original = QStringLiteral("CTB_ONLINE: lançamento recusado");
    QVERIFY2(shown.contains(original), qPrintable(shown));
    // The road's own failure comes first in the shown text, and the original message follows it.
    QVERIFY2(shown.indexOf(failure) < shown.indexOf(original), qPrintable(shown));
    QVERIFY2(window.sMensagemTecnica().contains(failure), qPrintable(window.sMensagemTecnica()));
    QVERIFY2(window.sMensagemTecnica().contains(original), qPrintable(window.sMensagemTecnica()));
    window.Copiarinformaestcnicas1Click();
    const QString copied = QGuiApplication::clipboard()->text();
    // Must lie past the start, so the shown part precedes the technical part and each half can be
    // checked apart.
    const qsizetype technical = copied.indexOf(QStringLiteral("****** Mensagem Técnica"));
    QVERIFY2(technical > 0, qPrintable(copied));
    // Each half of the copy, shown and technical, carries both messages.
    for (const QString &part : {copied.left(technical), copied.mid(technical)}) {
        QVERIFY2(part.contains(failure), qPrintable(copied));
        QVERIFY2(part.contains(original), qPrintable(copied));
    }
}

void tst_Erro::accountingClearIsAllOrNothing_data()
{
    // One row per backend, under the backend column.
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

// The clear is the server routine for the session's company and then the delete of the rest:
// when the delete is refused, the routine's part is undone too and every row stays for the
// next time.
void tst_Erro::accountingClearIsAllOrNothing()
{
    QFETCH(Backend, backend);
    Plant plant(backend);
    // Two rows for company 1 and one for company 2, with keys 1, 2 and 3.
    for (const auto &[company, key] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 3}}) {
        plant.exec(QStringLiteral(
                       "INSERT INTO velto_fis.inconsistencia_contabilizacao (codigo_empresa, "
                       "data, chave, especie, documento, descricao_erro) VALUES "
                       "(?, '2024-03-01 00:00:00', ?, 'NF', '123', 'Conta sem contrapartida')"),
                   {company, key});
    }
    const std::exception_ptr failure = plant.accountingFailure();
    QVERIFY(failure);
    // The rows of company 2 may not go.
    const QString rows = testsupport::rowTable(plant.database,
                                               QStringLiteral(
                                                   "velto_fis.inconsistencia_contabilizacao"));
    // Only deletes of company 2 rows are refused, so the part of the clear for company 1 could
    // succeed on its own.
    if (backend == Backend::Sqlite) {
        plant.execDirect(
            QStringLiteral("CREATE TRIGGER velto_fis.recusa_exclusao BEFORE DELETE ON "
                           "inconsistencia_contabilizacao WHEN old.codigo_empresa = 2 BEGIN "
                           "SELECT RAISE(ABORT, 'exclusão recusada'); END"));
    } else {
        plant.execDirect(QStringLiteral(
            "CREATE FUNCTION velto_fis.recusa_exclusao() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "BEGIN IF OLD.codigo_empresa = 2 THEN RAISE EXCEPTION 'exclusão recusada'; END IF; "
            "RETURN OLD; END $$"));
        plant.execDirect(QStringLiteral("CREATE TRIGGER recusa_exclusao BEFORE DELETE ON %1 "
                                        "FOR EACH ROW EXECUTE FUNCTION velto_fis.recusa_exclusao()")
                             .arg(rows));
    }
    // The session's company is 1.
    plant.dataModule->SetEmpresa(1);

    TF_Erro window;
    User user;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        window.Translate(nullptr, error);
    }

    // All three rows are listed, including company 2's, before the clear is tried.
    QCOMPARE(user.listingFooters, QStringList{QStringLiteral("Total:3")});
    QCOMPARE(user.shownTexts.size(), 1);
    QVERIFY2(user.shownTexts.first().contains(QStringLiteral("exclusão recusada")),
             qPrintable(user.shownTexts.first()));
    showsBothMessages(window, user.shownTexts.first(), QStringLiteral("exclusão recusada"));
    // Nothing was removed: the company 1 rows stayed too.
    QCOMPARE(plant.inconsistencies(), 3);
}

// On the server each session lists and clears only the inconsistencies it wrote: another
// session's rows, written meanwhile on the same server, stay for that session.
void tst_Erro::accountingRoadKeepsToItsSession()
{
    // PostgreSQL only, since the test needs a second server session.
    Plant plant(Backend::Postgres);
    const QString otherName = QStringLiteral("tst-erro-other");
    QSqlDatabase other = db::openDatabase(plant.fresh.location(), otherName);
    // The handle must be dropped before removeDatabase, or Qt reports the connection as still in
    // use.
    const auto closeOther = qScopeGuard([&other, &otherName] {
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(otherName);
    });
    const QString insert = QStringLiteral(
        "INSERT INTO velto_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, "
        "especie, documento, descricao_erro) VALUES (1, '2024-03-01 00:00:00', %1, 'NF', '123', "
        "'Conta sem contrapartida')");
    // The other session writes keys 21 and 22; the plant's own session writes key 11.
    for (int key : {21, 22}) {
        QSqlQuery query(other);
        QVERIFY2(query.exec(insert.arg(key)), qPrintable(query.lastError().text()));
    }
    plant.execDirect(insert.arg(11));
    const std::exception_ptr failure = plant.accountingFailure();
    QVERIFY(failure);

    TF_Erro window;
    User user;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        window.Translate(nullptr, error);
    }
    // The listing counted only the plant session's one row, and no error window showed.
    QCOMPARE(user.listingFooters, QStringList{QStringLiteral("Total:1")});
    QCOMPARE(user.shownTexts, QStringList());
    // The plant's session sees no rows left, while the other session still reads its keys 21 and
    // 22.
    QCOMPARE(plant.inconsistencies(), 0);
    QSqlQuery left(other);
    QVERIFY(left.exec(QStringLiteral("SELECT string_agg(CAST(chave AS text), ',' ORDER BY chave) "
                                     "FROM velto_fis.inconsistencia_contabilizacao")));
    QVERIFY(left.next());
    QCOMPARE(left.value(0).toString(), QStringLiteral("21,22"));
}

QTEST_MAIN(tst_Erro)
#include "tst_Erro.moc"
