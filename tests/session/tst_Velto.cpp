/*
 * Tests the session module's free functions and its data module on the embedded server and on
 * PostgreSQL: company names and logos, a generic value lookup, the current company, the database
 * user, the server clock, the hand-shake rows in velto.velto_session, and the deployment
 * configuration. Most tests build a Plant, a fresh plant attached for one backend, and then call
 * the module's functions. Tests of the module's own connection instead write an ini file into
 * m_configDir, point PCP050_CONFIG at it for their scope and construct TDataModule_Library.
 * initTestCase points PCP050_CONFIG at a file that is never written, so a test that sets no file
 * of its own has no configuration.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <tuple>

#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseLocation.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/ui/IniLocalizer.h"
#include "platform/ui/TranslationDispatcher.h"
#include "session/DatabaseComponent.h"
#include "session/DeploymentConfig.h"
#include "session/PlantDatabase.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_VELTO.h"
#include "support/AttachedPlant.h"
#include "support/EnvironmentVariable.h"
#include "support/ServerLog.h"
#include "support/TestDatabases.h"

using testsupport::Backend;

namespace {

// Connection name under which each Plant attaches its database.
const char hostConnection[] = "tst-velto-host";

class Plant : public testsupport::AttachedPlant
{
public:
    // Each Plant is a fresh plant for one backend, attached under hostConnection.
    explicit Plant(Backend backend)
        : AttachedPlant(backend, hostConnection)
    {}

    // The session rows still in the table as name=value, sorted by name, so a test sees which rows
    // the module left behind.
    QStringList sessionRows()
    {
        QSqlQuery query(database);
        // A failing read only warns and gives the rows read so far, which then fail the
        // comparison.
        if (!query.exec(
                QStringLiteral("SELECT name, c_value FROM velto.velto_session ORDER BY name")))
            qWarning("%s", qPrintable(query.lastError().text()));
        QStringList rows;
        while (query.next())
            rows.append(query.value(0).toString() + QLatin1Char('=') + query.value(1).toString());
        return rows;
    }
};

// A width×height bitmap built in memory and saved as BMP, for a logo that can be read back as a
// picture.
QByteArray bitmap(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // One solid colour; only the size is checked.
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // QVERIFY in a void helper only returns from the helper: the failure is recorded and the
    // caller goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

} // namespace

class tst_Velto : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void tables();

    void nomeEmpresa_data();
    void nomeEmpresa();
    void nomeEmpresaOfNoCompanyAsksNothing_data();
    void nomeEmpresaOfNoCompanyAsksNothing();

    void buscaValor_data();
    void buscaValor();
    void buscaValorKeyText_data();
    void buscaValorKeyText();

    void empresaAtual_data();
    void empresaAtual();

    void logotipoEmpresa_data();
    void logotipoEmpresa();

    void usuarioBanco_data();
    void usuarioBanco();

    void dataServidorFollowsTheServerClock();

    void lerParametrosSessao_data();
    void lerParametrosSessao();
    void lerParametrosSessaoOnAnEmptyTable_data();
    void lerParametrosSessaoOnAnEmptyTable();
    void handShakeRowsBelongToTheirSession();
    void handShakeDeletesOnlyTheRowsItRead();

    void dataModuleComponents();
    void defaultParametersHoldNoPassword();
    void defaultCompany_data();
    void defaultCompany();
    void ownConnectionRunsTheAfterConnectSteps_data();
    void ownConnectionRunsTheAfterConnectSteps();
    void refusedRolePasswordIsNotInTheMessage_data();
    void refusedRolePasswordIsNotInTheMessage();
    void rolePasswordStaysOutOfTheServerLog_data();
    void rolePasswordStaysOutOfTheServerLog();
    void withoutConfigurationTheOwnConnectionFails();
    void localizerStaysOffWithoutItsFile();

    void deploymentConfigFile();
    void deploymentConfigPath();
    void yieldTolerance_data();
    void yieldTolerance();

private:
    // Folder for the ini files the tests write; it is removed with the test object.
    QTemporaryDir m_configDir;
    // Holds PCP050_CONFIG on a file that does not exist from initTestCase until cleanupTestCase.
    std::optional<testsupport::EnvironmentVariable> m_noMachineConfig;
};

void tst_Velto::initTestCase()
{
    // The machine's own configuration must not leak into the tests.
    m_noMachineConfig.emplace("PCP050_CONFIG",
                              QFile::encodeName(m_configDir.filePath(QStringLiteral("none.ini"))));
    // The embedded clock starts with no offset; dataServidorFollowsTheServerClock moves it and
    // sets it back to 0.
    db::embedded::setClockOffsetSeconds(0);
}

void tst_Velto::cleanupTestCase()
{
    // Ends the override made in initTestCase.
    m_noMachineConfig.reset();
}

void tst_Velto::tables()
{
    // Copies any range of string views into a QStringList so the tables can be compared with
    // QCOMPARE.
    const auto texts = [](auto table) {
        QStringList list;
        for (QStringView text : table)
            list.append(text.toString());
        return list;
    };
    QCOMPARE(texts(NomesMeses),
             (QStringList{"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                          "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"}));
    QCOMPARE(texts(TiposMovimento), (QStringList{"Expedição", "Receção", "Devolução"}));
    // No form has been created in the test program.
    QCOMPARE(FormularioCriado, false);
    // FinalizeVelto must clear the name of the active form.
    NomeFormularioAtivo = QStringLiteral("F_ProcessarContabilizacaoInconsistencia");
    FinalizeVelto();
    QCOMPARE(NomeFormularioAtivo, QString());
}

void tst_Velto::nomeEmpresa_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<double>("code");
    QTest::addColumn<QString>("expected");
    // Every row runs on both backends.
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QString b = testsupport::backendName(backend);
        QTest::addRow("plain:%s", qPrintable(b))
            << backend << 1.0 << QStringLiteral("FRIGORIFICO MODELO LTDA");
        // Only ASCII letters turn to capitals: í and ã stay small, as the expected name shows.
        QTest::addRow("accents stay:%s", qPrintable(b))
            << backend << 2.0 << QStringLiteral("FRIGORíFICO SãO JOãO - UNIDADE 2");
        // An unknown code gives an empty string.
        QTest::addRow("unknown:%s", qPrintable(b)) << backend << 99.0 << QString();
        // Zero and negative codes stand for all companies and give <Todas>.
        QTest::addRow("zero:%s", qPrintable(b)) << backend << 0.0 << QStringLiteral("<Todas>");
        QTest::addRow("negative:%s", qPrintable(b)) << backend << -4.0 << QStringLiteral("<Todas>");
    }
}

void tst_Velto::nomeEmpresa()
{
    QFETCH(Backend, backend);
    QFETCH(double, code);
    QFETCH(QString, expected);
    Plant plant(backend);
    plant.exec(QStringLiteral("INSERT INTO velto_fis.empresa (codigo_empresa, razao_social) "
                              "VALUES (1, 'Frigorifico Modelo Ltda'), "
                              "(2, 'Frigorífico São João - Unidade 2')"));
    QCOMPARE(NomeEmpresa(code), expected);
}

void tst_Velto::nomeEmpresaOfNoCompanyAsksNothing_data()
{
    QTest::addColumn<double>("code");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -1.0;
}

void tst_Velto::nomeEmpresaOfNoCompanyAsksNothing()
{
    QFETCH(double, code);
    // No server is configured, so any statement would fail.
    TDataModule_Library dataModule;
    // Zero and negatives answer without a statement, while a real code must reach the server and
    // so throws.
    QCOMPARE(NomeEmpresa(code), QStringLiteral("<Todas>"));
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, NomeEmpresa(1));
}

void tst_Velto::buscaValor_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QVariant>("expected");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        // Arguments are the column, the key column, an extra condition and the key; a null
        // expectation means no row or a null value.
        QTest::addRow("by number:%s", b.constData())
            << backend << "p.descricao"
            << "p.codigo_produto" << QString() << QVariant(1020)
            << QVariant(QStringLiteral("Linguiça toscana"));
        // A whole double must find the integer key as 1020 does.
        QTest::addRow("by whole double:%s", b.constData())
            << backend << "p.descricao"
            << "p.codigo_produto" << QString() << QVariant(1020.0)
            << QVariant(QStringLiteral("Linguiça toscana"));
        // The quote in the key must be kept so the text matches Pernil d'Ouro.
        QTest::addRow("by text with a quote:%s", b.constData())
            << backend << "p.codigo_produto"
            << "p.descricao" << QString() << QVariant(QStringLiteral("Pernil d'Ouro"))
            << QVariant(1030);
        // Text that would widen the condition if it were pasted into the statement must match no
        // row.
        QTest::addRow("quote that matches nothing:%s", b.constData())
            << backend << "p.codigo_produto"
            << "p.descricao" << QString() << QVariant(QStringLiteral("x' OR '1'='1")) << QVariant();
        QTest::addRow("no row:%s", b.constData())
            << backend << "p.descricao"
            << "p.codigo_produto" << QString() << QVariant(9999) << QVariant();
        // The condition joins the material table; situacao 'A' keeps product 1020 and 'I' drops
        // it.
        QTest::addRow("condition keeps the row:%s", b.constData())
            << backend << "p.descricao"
            << "p.codigo_produto"
            << "m.codigo_material = p.codigo_material AND m.situacao = 'A'" << QVariant(1020)
            << QVariant(QStringLiteral("Linguiça toscana"));
        QTest::addRow("condition drops the row:%s", b.constData())
            << backend << "p.descricao"
            << "p.codigo_produto"
            << "m.codigo_material = p.codigo_material AND m.situacao = 'I'" << QVariant(1020)
            << QVariant();
        // Product 1030 has no unit, so the value stays null instead of turning into empty text.
        QTest::addRow("null value stays null:%s", b.constData())
            << backend << "p.codigo_unidade_medida"
            << "p.codigo_produto" << QString() << QVariant(1030) << QVariant();
    }
}

void tst_Velto::buscaValor()
{
    QFETCH(Backend, backend);
    QFETCH(QString, column);
    QFETCH(QString, keyColumn);
    QFETCH(QString, condition);
    QFETCH(QVariant, key);
    QFETCH(QVariant, expected);
    Plant plant(backend);
    // One active material that both products point to.
    plant.exec(QStringLiteral("INSERT INTO velto_mat.material (codigo_material, situacao) "
                              "VALUES (1, 'A')"));
    plant.exec(QStringLiteral(
        "INSERT INTO velto_ven.produto (sequencial_produto, codigo_produto, descricao, "
        "codigo_unidade_medida, codigo_material) VALUES "
        "(1, 1020, 'Linguiça toscana', 'KG', 1), (2, 1030, 'Pernil d''Ouro', NULL, 1)"));
    // The condition refers to m, so the material table joins the from list only when there is a
    // condition.
    const bool withMaterial = !condition.isEmpty();
    const QString table = withMaterial ? QStringLiteral("velto_ven.produto p, velto_mat.material m")
                                       : QStringLiteral("velto_ven.produto p");
    const QVariant value = BuscaValor(table, column, keyColumn, condition, key);
    // Null-ness must match; a value is compared only when one is expected.
    QCOMPARE(value.isNull(), expected.isNull());
    if (!expected.isNull()) {
        // Integer expectations are compared as 64-bit numbers, so any integer type the backend
        // returns compares equal; the rest as text.
        if (expected.typeId() == QMetaType::Int)
            QCOMPARE(value.toLongLong(), expected.toLongLong());
        else
            QCOMPARE(value.toString(), expected.toString());
    }
}

void tst_Velto::buscaValorKeyText_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("expected");
    // A null key gives an empty string.
    QTest::newRow("null") << QVariant() << QString();
    QTest::newRow("integer") << QVariant(42) << QStringLiteral("42");
    // A whole double is written without a decimal part.
    QTest::newRow("whole double") << QVariant(5.0) << QStringLiteral("5");
    // The quote stays as it is in the key text.
    QTest::newRow("text") << QVariant(QStringLiteral("d'Ouro")) << QStringLiteral("d'Ouro");
    // Dates are written day/month/year.
    QTest::newRow("date") << QVariant(QDate(2024, 3, 7)) << QStringLiteral("07/03/2024");
}

void tst_Velto::buscaValorKeyText()
{
    QFETCH(QVariant, key);
    QFETCH(QString, expected);
    QCOMPARE(BuscaValorKeyText(key), expected);
}

void tst_Velto::empresaAtual_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<double>("company");
    QTest::addColumn<qint64>("expected");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        // -1 leaves the company unset; EmpresaAtual then reads 0 rather than null.
        QTest::addRow("none set reads as 0:%s", b.constData()) << backend << -1.0 << qint64(0);
        QTest::addRow("set to 7:%s", b.constData()) << backend << 7.0 << qint64(7);
    }
}

void tst_Velto::empresaAtual()
{
    QFETCH(Backend, backend);
    QFETCH(double, company);
    QFETCH(qint64, expected);
    Plant plant(backend);
    // A negative company means SetEmpresa is not called at all.
    if (company >= 0)
        plant.dataModule->SetEmpresa(company);
    const QVariant current = EmpresaAtual();
    QVERIFY(!current.isNull());
    QCOMPARE(current.toLongLong(), expected);
}

void tst_Velto::logotipoEmpresa_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("company");
    QTest::addColumn<QSize>("expected");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        // 6×4 is the size of the bitmap stored for company 1.
        QTest::addRow("bitmap:%s", b.constData()) << backend << 1 << QSize(6, 4);
        // No logo, bytes that are no picture and an unknown company each give a null image of size
        // 0×0.
        QTest::addRow("no logo:%s", b.constData()) << backend << 2 << QSize(0, 0);
        QTest::addRow("not a picture:%s", b.constData()) << backend << 3 << QSize(0, 0);
        QTest::addRow("no such company:%s", b.constData()) << backend << 4 << QSize(0, 0);
    }
}

void tst_Velto::logotipoEmpresa()
{
    QFETCH(Backend, backend);
    QFETCH(int, company);
    QFETCH(QSize, expected);
    Plant plant(backend);
    // Company 1 gets a real bitmap, company 3 bytes that no image reader accepts, and company 2 no
    // logo at all.
    plant.exec(QStringLiteral("INSERT INTO velto_fis.empresa (codigo_empresa, razao_social, "
                              "logotipo) VALUES (?, ?, ?)"),
               {1, QStringLiteral("Com logo"), bitmap(6, 4)});
    plant.exec(QStringLiteral("INSERT INTO velto_fis.empresa (codigo_empresa, razao_social) "
                              "VALUES (2, 'Sem logo')"));
    plant.exec(QStringLiteral("INSERT INTO velto_fis.empresa (codigo_empresa, razao_social, "
                              "logotipo) VALUES (?, ?, ?)"),
               {3, QStringLiteral("Logo estragado"), QByteArray("this is no bitmap")});
    plant.dataModule->SetEmpresa(company);
    const QImage logo = LogotipoEmpresa();
    QCOMPARE(logo.size(), expected);
    // An empty expected size means the image must be null.
    QCOMPARE(logo.isNull(), expected.isEmpty());
}

void tst_Velto::usuarioBanco_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Velto::usuarioBanco()
{
    QFETCH(Backend, backend);
    Plant plant(backend);
    // The embedded server has no users of its own and answers with the suite's owner.
    const QString expected = backend == Backend::Sqlite ? QStringLiteral("VELTO")
                                                        : plant.fresh.location().userName;
    QCOMPARE(UsuarioBanco(), expected);
}

void tst_Velto::dataServidorFollowsTheServerClock()
{
    // Only the embedded server's clock can be moved; a day apart is far beyond the time the two
    // reads can take.
    Plant plant(Backend::Sqlite);
    // DataServidor gives whole seconds, so the milliseconds are 0.
    const QDateTime now = DataServidor();
    QVERIFY(now.isValid());
    QCOMPARE(now.time().msec(), 0);
    // Moves the embedded clock a day ahead, then sets it back straight after the read so later
    // tests see the true time.
    db::embedded::setClockOffsetSeconds(86400);
    const QDateTime later = DataServidor();
    db::embedded::setClockOffsetSeconds(0);
    const qint64 apart = now.secsTo(later);
    // At least a day apart and no more than ten minutes over it.
    QVERIFY2(apart >= 86400 && apart < 86400 + 600, qPrintable(QString::number(apart)));
}

void tst_Velto::lerParametrosSessao_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Velto::lerParametrosSessao()
{
    QFETCH(Backend, backend);
    Plant plant(backend);
    const QString insert = QStringLiteral(
        "INSERT INTO velto.velto_session (name, c_value, n_value) VALUES (?, ?, ?)");
    // Only names that start with *BDE* in capitals are read, and *BDE* is cut from inside the name
    // as well, as SERVER*BDE* NAME shows.
    plant.exec(insert, {QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("5"), 2});
    plant.exec(insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1});
    plant.exec(insert, {QStringLiteral("*BDE*SERVER*BDE* NAME"), QStringLiteral("plant"), 3});
    // Rows without the prefix, with it in small letters, or with it only inside the name stay in
    // the table.
    plant.exec(insert, {QStringLiteral("USER NAME"), QStringLiteral("kept"), 0});
    plant.exec(insert, {QStringLiteral("*bde*LOWER"), QStringLiteral("kept too"), 4});
    plant.exec(insert, {QStringLiteral("X*BDE*INSIDE"), QStringLiteral("kept as well"), 5});

    // Lines come in n_value order, 1 to 3, each ended by CR LF.
    QCOMPARE(LerParametrosSessao(), QStringLiteral("LANGUAGE=3\r\n"
                                                   "DEFAULT COMPANY=5\r\n"
                                                   "SERVER NAME=plant\r\n"));
    // The three rows read are deleted and the others left.
    QCOMPARE(plant.sessionRows(),
             (QStringList{"*bde*LOWER=kept too", "USER NAME=kept", "X*BDE*INSIDE=kept as well"}));
    // Consumed: a second read finds nothing.
    QCOMPARE(LerParametrosSessao(), QString());
}

void tst_Velto::lerParametrosSessaoOnAnEmptyTable_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Velto::lerParametrosSessaoOnAnEmptyTable()
{
    QFETCH(Backend, backend);
    Plant plant(backend);
    // An empty table gives an empty string and no error.
    QCOMPARE(LerParametrosSessao(), QString());
    QCOMPARE(plant.sessionRows(), QStringList());
}

// Two hosts start on one server at the same moment: each module reads and deletes its own host's
// rows only. The rows of a session that ended are nobody's, not even those of a later session
// the server gives the same process number.
void tst_Velto::handShakeRowsBelongToTheirSession()
{
    // Two connections to one PostgreSQL plant stand for two hosts.
    Plant plant(Backend::Postgres);
    const QString insert = QStringLiteral(
        "INSERT INTO velto.velto_session (name, c_value, n_value) VALUES (?, ?, ?)");
    const QString otherName = QStringLiteral("tst-velto-other");
    // A second connection on the same database, with a server session of its own.
    QSqlDatabase other = db::openDatabase(plant.fresh.location(), otherName);
    const auto otherRows = [&other] {
        QSqlQuery query(other);
        query.exec(QStringLiteral("SELECT name, c_value FROM velto.velto_session ORDER BY name"));
        QStringList rows;
        while (query.next())
            rows.append(query.value(0).toString() + QLatin1Char('=') + query.value(1).toString());
        return rows;
    };
    // The other host's rows, written through its own connection.
    for (const auto &[name, value, order] :
         {std::tuple{"*BDE*LANGUAGE", "2", 1}, std::tuple{"*BDE*USER NAME", "outro", 2}}) {
        QSqlQuery query(other);
        query.prepare(insert);
        query.addBindValue(QString::fromLatin1(name));
        query.addBindValue(QString::fromLatin1(value));
        query.addBindValue(order);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    plant.exec(insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1});

    // The module reads only its own session's row.
    QCOMPARE(LerParametrosSessao(), QStringLiteral("LANGUAGE=3\r\n"));
    QCOMPARE(plant.sessionRows(), QStringList());
    // The other session's rows are untouched.
    QCOMPARE(otherRows(), (QStringList{"*BDE*LANGUAGE=2", "*BDE*USER NAME=outro"}));

    // A row left by an earlier session whose server process had the number this one has.
    QSqlQuery pid(plant.database);
    // The server process number of this connection's session.
    QVERIFY(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
    // Writes into the table testsupport::rowTable gives for velto.velto_session, with sessao set
    // to this process number followed by ":ended".
    plant.exec(QStringLiteral("INSERT INTO %1 (name, c_value, n_value, sessao) VALUES "
                              "('*BDE*LANGUAGE', '2', 1, ?)")
                   .arg(testsupport::rowTable(plant.database,
                                              QStringLiteral("velto.velto_session"))),
               {QString(pid.value(0).toString() + QStringLiteral(":ended"))});
    // That row is not this session's, so nothing is read.
    QCOMPARE(LerParametrosSessao(), QString());

    // The other connection is closed and its handle dropped before its name is removed and used
    // again.
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(otherName);
    // A new session on the same name must find no session rows of its own.
    QSqlDatabase later = db::openDatabase(plant.fresh.location(), otherName);
    QCOMPARE(testsupport::sessionRowNames(later), QStringList());
    later.close();
    later = QSqlDatabase();
    QSqlDatabase::removeDatabase(otherName);
}

namespace {

// Another host process writes its hand-shake row to the same embedded plant just as the module
// starts deleting what it read. It does not wait for a lock, so that it cannot block the module
// it interrupts: when the module holds the plant, the write is left for afterwards.
struct InterruptingHost
{
    QSqlDatabase database;
    // Set once the trace has seen the module's DELETE, so the write is tried only once.
    bool tried = false;
    // Whether that write got in; if it did not, the test writes the row after the module is done.
    bool written = false;

    // With a busy timeout of 0 this fails at once when the plant is locked, rather than waiting.
    bool write()
    {
        QSqlQuery insert(database);
        insert.prepare(QStringLiteral("INSERT INTO velto.velto_session (name, c_value, n_value) "
                                      "VALUES ('*BDE*LANGUAGE', '2', 1)"));
        return insert.exec();
    }

    // Statement trace callback of sqlite3_trace_v2: context is this host and sql the statement's
    // text as prepared.
    static int traced(unsigned, void *context, void *, void *sql)
    {
        auto *self = static_cast<InterruptingHost *>(context);
        const QString text = QString::fromUtf8(static_cast<const char *>(sql)).trimmed();
        // Reacts only to the first DELETE on velto_session; other statements pass.
        if (!self->tried && text.startsWith(QLatin1StringView("DELETE"), Qt::CaseInsensitive)
            && text.contains(QLatin1StringView("velto_session"))) {
            self->tried = true;
            self->written = self->write();
        }
        // SQLite does not act on the return value.
        return 0;
    }
};

} // namespace

// The embedded plant has no sessions: every process that opens the folder shares its rows. The
// module deletes only the rows it has read, so another host's row is never lost unseen.
void tst_Velto::handShakeDeletesOnlyTheRowsItRead()
{
    Plant plant(Backend::Sqlite);
    plant.exec(QStringLiteral("INSERT INTO velto.velto_session (name, c_value, n_value) "
                              "VALUES ('*BDE*LANGUAGE', '3', 1)"));
    const QString otherName = QStringLiteral("tst-velto-other");
    // Opens the other host with a busy timeout of 0, then puts the previous timeout back, so only
    // that connection gives up at once on a lock.
    const int busyTimeout = db::setEmbeddedBusyTimeoutMs(0);
    InterruptingHost other{db::openDatabase(plant.fresh.location(), otherName)};
    db::setEmbeddedBusyTimeoutMs(busyTimeout);
    // Closes and removes the other connection on every way out of the test, failures included.
    const auto closeOther = qScopeGuard([&other, &otherName] {
        other.database.close();
        other.database = QSqlDatabase();
        QSqlDatabase::removeDatabase(otherName);
    });

    // The driver's handle holds a sqlite3 pointer to the plant's connection, whose DELETE is to be
    // caught.
    sqlite3 *handle = *static_cast<sqlite3 *const *>(plant.database.driver()->handle().constData());
    // From here each statement on that connection reaches traced, with &other as context.
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &InterruptingHost::traced, &other);
    QString read;
    try {
        read = LerParametrosSessao();
    } catch (...) {
        // The trace is taken off before the exception goes on, so the callback never runs once
        // other is gone.
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    // The module did send its DELETE.
    QVERIFY(other.tried);
    // When the module held the plant, the row is written now, after the module is done.
    if (!other.written)
        QVERIFY(other.write());

    QCOMPARE(read, QStringLiteral("LANGUAGE=3\r\n"));
    // The other host's row survives the module's delete.
    QCOMPARE(plant.sessionRows(), QStringList{QStringLiteral("*BDE*LANGUAGE=2")});
}

void tst_Velto::dataModuleComponents()
{
    TDataModule_Library dataModule;
    QCOMPARE(dataModule.objectName(), QStringLiteral("DataModule_Library"));
    // Each component is a child found by its objectName and is the object its accessor returns.
    QCOMPARE(dataModule.findChild<QObject *>(QStringLiteral("Database1")),
             dataModule.Database1Component());
    QCOMPARE(dataModule.findChild<QObject *>(QStringLiteral("siLangDispatcher_Main")),
             dataModule.siLangDispatcher_Main());
    QCOMPARE(dataModule.findChild<QObject *>(QStringLiteral("cxLocalizer")),
             dataModule.cxLocalizer());
    // Language 1 is active from the start.
    QCOMPARE(dataModule.siLangDispatcher_Main()->activeLanguage(), 1);
    // Database1 is registered as the connection DATA_BASE.
    QCOMPARE(db::Connection::find(QStringLiteral("DATA_BASE")), &dataModule.Database1());
    // No plant is attached at construction.
    QVERIFY(!dataModule.Database1().isAttached());
    QCOMPARE(dataModule.Database1().parameter(QStringLiteral("default company")),
             QStringLiteral("1"));
    QCOMPARE(dataModule.Database1().parameter(QStringLiteral("SQLPASSTHRU MODE")),
             QStringLiteral("SHARED AUTOCOMMIT"));
}

void tst_Velto::defaultParametersHoldNoPassword()
{
    session::DeploymentConfig config;
    config.server = QStringLiteral("/srv/plant");
    config.userName = QStringLiteral("pcp");
    config.password = QStringLiteral("S3cr3t-pass");
    config.rolePassword = QStringLiteral("ROLEPASSWORD0123456789ABCDEFG");
    config.defaultCompany = QStringLiteral("4");
    const QStringList parameters = TDataModule_Library::defaultParameters(config);
    // Twenty parameters, the server name first and the default company last.
    QCOMPARE(parameters.size(), 20);
    QCOMPARE(parameters.first(), QStringLiteral("SERVER NAME=/srv/plant"));
    QVERIFY(parameters.contains(QStringLiteral("USER NAME=pcp")));
    QCOMPARE(parameters.last(), QStringLiteral("DEFAULT COMPANY=4"));
    // Neither password appears anywhere in the joined list.
    const QString all = parameters.join(QLatin1Char('\n'));
    QVERIFY(!all.contains(config.password));
    QVERIFY(!all.contains(config.rolePassword));
}

void tst_Velto::defaultCompany_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("number") << QStringLiteral("5") << 5.0;
    // Missing or non-numeric text falls back to company 1.
    QTest::newRow("missing") << QString() << 1.0;
    QTest::newRow("not a number") << QStringLiteral("cinco") << 1.0;
    // Blanks around the number are ignored.
    QTest::newRow("blanks around") << QStringLiteral(" 12 ") << 12.0;
}

void tst_Velto::defaultCompany()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(TDataModule_Library::defaultCompany(text), expected);
}

void tst_Velto::ownConnectionRunsTheAfterConnectSteps_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("defaultCompany");
    QTest::addColumn<qint64>("expected");
    for (Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray b = testsupport::backendName(backend).toLatin1();
        QTest::addRow("configured company:%s", b.constData()) << backend << "5" << qint64(5);
        QTest::addRow("no company:%s", b.constData()) << backend << QString() << qint64(1);
        QTest::addRow("company no number:%s", b.constData()) << backend << "x" << qint64(1);
    }
}

void tst_Velto::ownConnectionRunsTheAfterConnectSteps()
{
    QFETCH(Backend, backend);
    QFETCH(QString, defaultCompany);
    QFETCH(qint64, expected);
    testsupport::FreshDatabase fresh(backend);
    {
        // Initialises the plant and stores the role password through a setup connection that is
        // closed before the module connects.
        QSqlDatabase setUp = plant::initialize(fresh.location(), QStringLiteral("tst-setup"));
        plant::setRolePassword(setUp, QStringLiteral("ROLE0PASSWORD1"));
        setUp.close();
    }
    // The connection is removed only once its handle has left scope, since Qt warns when a removed
    // connection is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("tst-setup"));
    // On the server the module logs in as a plain user, who reads the plant only through the
    // role.
    std::unique_ptr<testsupport::LoginRole> login;
    if (backend == Backend::Postgres)
        login = std::make_unique<testsupport::LoginRole>();

    const QString config = m_configDir.filePath(QStringLiteral("own.ini"));
    // The role password is quoted in the file; user is written only for PostgreSQL and
    // default_company only when the row gives one.
    QByteArray text = "; deployment\nserver = " + fresh.locationText().toUtf8()
                      + "\nrole_password = \"ROLE0PASSWORD1\"\n";
    if (login)
        text += "user = " + login->name().toUtf8() + "\n";
    if (!defaultCompany.isNull())
        text += "default_company=" + defaultCompany.toUtf8() + "\n";
    writeFile(config, text);
    // PCP050_CONFIG points at this file for the rest of the test.
    const testsupport::EnvironmentVariable deployment("PCP050_CONFIG", QFile::encodeName(config));

    TDataModule_Library dataModule;
    // Constructing the module does not connect; the first function call does.
    QVERIFY(!dataModule.Database1().isConnected());
    // The default company is 5 when configured and 1 when missing or not a number.
    QCOMPARE(EmpresaAtual().toLongLong(), expected);
    QVERIFY(dataModule.Database1().isConnected());
    // Connected on its own, with no plant attached.
    QVERIFY(!dataModule.Database1().isAttached());
    if (login) {
        QSqlQuery who(dataModule.Database1().database());
        // current_user must be the role velto_user and session_user the login, and the count shows
        // the role can read a plant table.
        QVERIFY2(who.exec(QStringLiteral("SELECT current_user, session_user,"
                                         " (SELECT COUNT(*) FROM velto_pcp.tabela_pcp)"))
                     && who.next(),
                 qPrintable(who.lastError().text()));
        QCOMPARE(who.value(0).toString(), QStringLiteral("velto_user"));
        QCOMPARE(who.value(1).toString(), login->name());
        QCOMPARE(UsuarioBanco(), login->name());
    }
}

void tst_Velto::refusedRolePasswordIsNotInTheMessage_data()
{
    testsupport::addBackendColumn();
    testsupport::addBackendRows();
}

void tst_Velto::refusedRolePasswordIsNotInTheMessage()
{
    QFETCH(Backend, backend);
    testsupport::FreshDatabase fresh(backend);
    {
        QSqlDatabase setUp = plant::initialize(fresh.location(), QStringLiteral("tst-setup"));
        plant::setRolePassword(setUp, QStringLiteral("RIGHT0PASSWORD"));
        setUp.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst-setup"));
    const QString config = m_configDir.filePath(QStringLiteral("wrong.ini"));
    // The file gives a role password other than the stored one.
    writeFile(config,
              "server=" + fresh.locationText().toUtf8() + "\nrole_password=WRONG7PASSWORD\n");
    const testsupport::EnvironmentVariable deployment("PCP050_CONFIG", QFile::encodeName(config));

    TDataModule_Library dataModule;
    try {
        EmpresaAtual();
        // Reaching this line means the module connected with the wrong password.
        QFAIL("the wrong role password was accepted");
    } catch (const db::DatabaseError &error) {
        // The message carries the refusal code and neither password.
        QVERIFY2(error.message().contains(QStringLiteral("ORA-01979")),
                 qPrintable(error.message()));
        QVERIFY(!error.message().contains(QStringLiteral("WRONG7PASSWORD")));
        QVERIFY(!error.message().contains(QStringLiteral("RIGHT0PASSWORD")));
    }
    // A refused role leaves the module unconnected.
    QVERIFY(!dataModule.Database1().isConnected());
}

void tst_Velto::rolePasswordStaysOutOfTheServerLog_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("wrong password") << false << QStringLiteral("ORA-01979");
    // The password holds, but the server cannot lend this login the role: the right password
    // would be in the failing statement.
    QTest::newRow("role cannot be lent") << true << QStringLiteral("is a member of role");
}

// With the server's default settings a failing statement is logged whole. The role password is
// never part of a statement's text, so a refused role leaves no password in the server's log.
void tst_Velto::rolePasswordStaysOutOfTheServerLog()
{
    QFETCH(bool, rightPassword);
    QFETCH(QString, refusal);
    // Each secret is new, so finding it in the log can only come from this test.
    const QString stored = testsupport::ServerLog::uniqueSecret();
    // With the right password the stored and the given secret are the same text.
    const QString given = rightPassword ? stored : testsupport::ServerLog::uniqueSecret();
    testsupport::FreshDatabase fresh(Backend::Postgres);
    {
        QSqlDatabase setUp = plant::initialize(fresh.location(), QStringLiteral("tst-setup"));
        plant::setRolePassword(setUp, stored);
        setUp.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst-setup"));
    testsupport::LoginRole login;
    // The role velto_user already holds this login: the server refuses the other way round.
    if (rightPassword)
        testsupport::administer(QStringLiteral("GRANT \"%1\" TO velto_user").arg(login.name()));

    const QString config = m_configDir.filePath(QStringLiteral("logged.ini"));
    writeFile(config, "server=" + fresh.locationText().toUtf8() + "\nuser=" + login.name().toUtf8()
                          + "\nrole_password=" + given.toUtf8() + "\n");
    const testsupport::EnvironmentVariable deployment("PCP050_CONFIG", QFile::encodeName(config));

    // Created just before the module connects; written() is read once the refusal has come.
    const testsupport::ServerLog log;
    TDataModule_Library dataModule;
    try {
        EmpresaAtual();
        QFAIL("the role was switched on");
    } catch (const db::DatabaseError &error) {
        QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
    }
    const QString written = log.written();
    // The server did log the refusal with its statement...
    QVERIFY2(written.contains(refusal), qPrintable(written));
    // enable_role is the statement logged with the refusal.
    QVERIFY2(written.contains(QLatin1StringView("enable_role")), qPrintable(written));
    // ...and no password with it.
    QVERIFY2(!written.contains(given), qPrintable(written));
    QVERIFY2(!written.contains(stored), qPrintable(written));
}

void tst_Velto::withoutConfigurationTheOwnConnectionFails()
{
    // PCP050_CONFIG still points at the file that does not exist, so there is no server to connect
    // to.
    TDataModule_Library dataModule;
    try {
        DataServidor();
        QFAIL("a statement ran without any server");
    } catch (const db::DatabaseError &error) {
        // The message must mention the server.
        QVERIFY2(error.message().contains(QStringLiteral("server")), qPrintable(error.message()));
    }
}

void tst_Velto::localizerStaysOffWithoutItsFile()
{
    // The test program's folder holds no "traducaodevexpress.ini".
    QVERIFY(!QFile::exists(TDataModule_Library::localizerFilePath()));
    TDataModule_Library dataModule;
    // Without its file the localizer stays inactive and holds no entries.
    QVERIFY(!dataModule.isLocalizerActive());
    QVERIFY(dataModule.cxLocalizer()->isEmpty());
}

void tst_Velto::deploymentConfigFile()
{
    const QString path = m_configDir.filePath(QStringLiteral("full.ini"));
    // A # comment line, a section header, spaces around =, a quoted value with a comma and a
    // backslash, and an unknown key.
    writeFile(path, "# plant deployment\n[pcp050]\n"
                    "server = postgresql://pcp@/plant?host=/run/postgresql\n"
                    "user=pcp\n"
                    "password = \"a, b\\c\"\n"
                    "role_password=ABCDEFGHIJKLMNOPQRSTUVWXYZ012\n"
                    "default_company = 3\n"
                    "unknown = ignored\n");
    const session::DeploymentConfig config = session::DeploymentConfig::read(path);
    QCOMPARE(config.server, QStringLiteral("postgresql://pcp@/plant?host=/run/postgresql"));
    QCOMPARE(config.userName, QStringLiteral("pcp"));
    // The quotes go and the backslash stays.
    QCOMPARE(config.password, QStringLiteral("a, b\\c"));
    QCOMPARE(config.rolePassword, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012"));
    QCOMPARE(config.defaultCompany, QStringLiteral("3"));

    {
        const testsupport::EnvironmentVariable deployment("PCP050_CONFIG", QFile::encodeName(path));
        // load() reads the file PCP050_CONFIG names.
        QCOMPARE(session::DeploymentConfig::load().userName, QStringLiteral("pcp"));
    }
    const testsupport::EnvironmentVariable missing("PCP050_CONFIG",
                                                   QFile::encodeName(m_configDir.filePath(
                                                       QStringLiteral("no.ini"))));
    // A file that does not exist gives an empty configuration rather than an error.
    QCOMPARE(session::DeploymentConfig::load().server, QString());
}

void tst_Velto::yieldTolerance_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("refused"); // the value the message quotes; empty when accepted

    // Unset, the tolerance is 2 points.
    QTest::newRow("not set") << QByteArray("user = pcp\n") << 2.0 << QString();
    QTest::newRow("whole") << QByteArray("yield_tolerance = 3\n") << 3.0 << QString();
    // The key is read in any case and a CR LF ending is accepted.
    QTest::newRow("decimal, key in capitals")
        << QByteArray("YIELD_TOLERANCE=1.5\r\n") << 1.5 << QString();
    QTest::newRow("zero turns the marks off")
        << QByteArray("yield_tolerance = 0\n") << 0.0 << QString();
    // Negative, infinite and NaN values are refused, as is any text that is not a plain number.
    QTest::newRow("negative") << QByteArray("yield_tolerance = -1\n") << 0.0
                              << QStringLiteral("-1");
    QTest::newRow("not a number") << QByteArray("yield_tolerance = two\n") << 0.0
                                  << QStringLiteral("two");
    QTest::newRow("unit after it")
        << QByteArray("yield_tolerance = 2%\n") << 0.0 << QStringLiteral("2%");
    // A decimal comma would otherwise read as a thousands separator: 15 points.
    QTest::newRow("decimal comma")
        << QByteArray("yield_tolerance = 1,5\n") << 0.0 << QStringLiteral("1,5");
    QTest::newRow("infinite") << QByteArray("yield_tolerance = inf\n") << 0.0
                              << QStringLiteral("inf");
    QTest::newRow("not a number at all")
        << QByteArray("yield_tolerance = nan\n") << 0.0 << QStringLiteral("nan");
}

void tst_Velto::yieldTolerance()
{
    QFETCH(QByteArray, file);
    QFETCH(double, points);
    QFETCH(QString, refused);

    // parse works on the file's bytes, with no file on disk.
    const session::DeploymentConfig config = session::DeploymentConfig::parse(file);
    try {
        const double read = config.yieldTolerancePoints();
        // Reaching here with a refused value means it was accepted.
        QVERIFY2(refused.isEmpty(), qPrintable(QStringLiteral("accepted as %1").arg(read)));
        QCOMPARE(read, points);
    } catch (const db::DatabaseError &error) {
        QVERIFY2(!refused.isEmpty(), qPrintable(error.message()));
        // The message quotes the value as it is written in the file.
        QCOMPARE(error.message(),
                 QStringLiteral("The deployment setting yield_tolerance must be a number of "
                                "percentage points, 0 or more (such as 2 or 1.5; 0 turns the "
                                "marks off), not \"%1\".")
                     .arg(refused));
    }
}

void tst_Velto::deploymentConfigPath()
{
    {
        const testsupport::EnvironmentVariable config("PCP050_CONFIG", "/etc/plant/pcp050.ini");
        // When PCP050_CONFIG has a value, that value is the path as it stands.
        QCOMPARE(session::DeploymentConfig::path(), QStringLiteral("/etc/plant/pcp050.ini"));
    }
    // With no value in PCP050_CONFIG, the path is pcp050/pcp050.ini under XDG_CONFIG_HOME.
    const testsupport::EnvironmentVariable config("PCP050_CONFIG", QByteArray());
    const testsupport::EnvironmentVariable home("XDG_CONFIG_HOME",
                                                QFile::encodeName(m_configDir.path()));
    QCOMPARE(session::DeploymentConfig::path(),
             m_configDir.filePath(QStringLiteral("pcp050/pcp050.ini")));
}

QTEST_MAIN(tst_Velto)
#include "tst_Velto.moc"
