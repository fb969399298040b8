/*
 * Builds the module's shared data module: one connection with its parameters and hooks, plus a Qt
 * translator loaded from an INI localizer file. The constructor loads the deployment
 * configuration, seeds the connection's parameters from it and wires two callbacks.
 * openOwnConnection() merges the host's parameters with the configuration when the connection
 * opens by itself. Database1AfterConnect() then enables the role and sets the session's language
 * parameters and company. A configuration that fails to load is kept as a message and thrown only
 * when an own connection is attempted.
 */
#include "session/U_Datamodule_Library.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseLocation.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/format/FormatSettings.h"
#include "platform/ui/IniLocalizer.h"
#include "platform/ui/TranslationDispatcher.h"
#include "session/DatabaseComponent.h"

TDataModule_Library *DataModule_Library = nullptr;

namespace {

// The localizer file holds one section per language; the plants' files keep the language the
// desktops use in the second section.
constexpr int localizerLanguageIndex = 1;

} // namespace

TDataModule_Library::TDataModule_Library(QObject *parent)
    : QObject(parent)
    , m_siLangDispatcher_Main(new ui::TranslationDispatcher(this))
    , m_database1(new session::DatabaseComponent(db::DataBaseAlias, this))
    , m_cxLocalizer(new ui::IniLocalizer(this))
{
    // An unreadable configuration matters only once the module has to connect by itself.
    try {
        m_config = session::DeploymentConfig::load();
    } catch (const db::DatabaseError &error) {
        m_configError = error.message();
    }

    setObjectName(QStringLiteral("DataModule_Library"));
    m_siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    m_database1->setObjectName(QStringLiteral("Database1"));
    m_cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));

    db::Connection &database = Database1();
    database.setParameters(defaultParameters(m_config));
    // The lambdas capture this, so the connection must not outlive the object; the destructor
    // deletes it first.
    database.setOpener([this](const QStringList &parameters, const QString &connectionName) {
        return openOwnConnection(parameters, connectionName);
    });
    database.setAfterConnect([this] { Database1AfterConnect(m_database1); });

    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library()
{
    // Removes the translator only when DataModuleCreate installed it and an application still
    // exists.
    if (m_localizerActive && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_cxLocalizer);
    // The connection goes first, while the hooks it calls still have their object.
    delete m_database1;
    m_database1 = nullptr;
}

db::Connection &TDataModule_Library::Database1() const
{
    return m_database1->connection();
}

QStringList TDataModule_Library::defaultParameters(const session::DeploymentConfig &config)
{
    // An empty default_company becomes "1"; any other text passes through unchecked.
    const QString company = config.defaultCompany.isEmpty() ? QStringLiteral("1")
                                                            : config.defaultCompany;
    return {
        QStringLiteral("SERVER NAME=") + config.server,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + config.userName,
        QStringLiteral("DEFAULT COMPANY=") + company,
    };
}

QString TDataModule_Library::localizerFilePath()
{
    // Without a QCoreApplication there is no application folder, and the empty path makes
    // DataModuleCreate skip loading.
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath() + QStringLiteral("/traducaodevexpress.ini");
}

double TDataModule_Library::defaultCompany(const QString &text)
{
    // The module's number format decides the decimal separator; a grouping separator or any
    // other stray character makes the text no number at all.
    QString number = text.trimmed();
    const QChar decimal = format::FormatSettings::instance().decimalSeparator();
    // With ',' as the decimal separator, "2,5" becomes "2.5" and gives 2.5, while "1.000" contains
    // a '.' and gives 1; with '.', the text is read as it is.
    if (decimal != QLatin1Char('.')) {
        if (number.contains(QLatin1Char('.')))
            return 1;
        number.replace(decimal, QLatin1Char('.'));
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    return ok ? value : 1;
}

QSqlDatabase TDataModule_Library::openOwnConnection(const QStringList &parameters,
                                                    const QString &connectionName)
{
    // A configuration error from the constructor stops every own connection before any parameter
    // is looked at.
    if (!m_configError.isEmpty())
        throw db::DatabaseError(m_configError);
    // The host's parameters win where it gave them; the deployment configuration fills in.
    QString server = db::parameterValue(parameters, QStringLiteral("SERVER NAME"));
    if (server.isEmpty())
        server = m_config.server;
    // For example, the host gives no SERVER NAME and the file sets server = /srv/plant, so
    // /srv/plant is used; with neither, the error names the configuration path to edit.
    if (server.isEmpty())
        throw db::DatabaseError(
            QStringLiteral("No database server is configured: set \"server\" in %1")
                .arg(session::DeploymentConfig::path()));
    QString user = db::parameterValue(parameters, QStringLiteral("USER NAME"));
    if (user.isEmpty())
        user = m_config.userName;
    // Server, user and password each fall back on their own, so a host may give the user while the
    // password comes from the file.
    QString password = db::parameterValue(parameters, QStringLiteral("PASSWORD"));
    if (password.isEmpty())
        password = m_config.password;
    return db::openDatabase(db::DatabaseLocation::parse(server), connectionName, user, password);
}

void TDataModule_Library::Database1AfterConnect(QObject *)
{
    db::Connection &database = Database1();
    const db::Dialect &dialect = database.dialect();
    QSqlDatabase connection = database.database();
    // The role is enabled first; then the two procedures run in order on one reused query through
    // the same alias.
    dialect.enableRole(connection, m_config.rolePassword);

    db::Query query{db::DataBaseAlias};
    query.setSql(dialect.procedureCall(QStringLiteral("VELTO.SET_NLS_PARAMETERS")));
    query.execSql();

    query.setSql(dialect.procedureCall(QStringLiteral("VELTO.PKG_VELTO.SET_EMPRESA"),
                                       {QStringLiteral(":empresa")}));
    // The value comes from the connection's DEFAULT COMPANY parameter through defaultCompany(), so
    // unusable text selects company 1.
    query.paramByName(QStringLiteral("empresa"))
        .setAsFloat(defaultCompany(database.parameter(QStringLiteral("DEFAULT COMPANY"))));
    query.execSql();
}

void TDataModule_Library::DataModuleCreate(QObject *)
{
    const QString path = localizerFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // A missing file, or one that loadFile rejects, leaves the localizer uninstalled without any
    // error.
    if (!m_cxLocalizer->loadFile(path, localizerLanguageIndex))
        return;
    QCoreApplication::installTranslator(m_cxLocalizer);
    m_localizerActive = true;
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query query{db::DataBaseAlias};
    // Builds the same procedure call as the after-connect step, through the connection's dialect.
    query.setSql(Database1().dialect().procedureCall(QStringLiteral("VELTO.PKG_VELTO.SET_EMPRESA"),
                                                     {QStringLiteral(":empresa")}));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    query.execSql();
}
