// `pcp050 open`: the suite's host, in a few lines. It does what any host of the module does and
// nothing more: its own connection, its hand-shake rows, then the library's three entry points.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

#include "cli/Command.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseLocation.h"
#include "platform/db/Dialect.h"

namespace cli {
namespace {

using DBSyncFunction = void (*)(void *, void *, void *);
using OpenFunction = void (*)(void *, unsigned char);
using LibExitFunction = void (*)();

const char hostConnectionName[] = "pcp050-host";

QSqlDatabase openHostConnection(const db::DatabaseLocation &location, const QString &userName)
{
    if (location.kind == db::DatabaseLocation::Kind::Embedded) {
        if (!QFileInfo::exists(location.folder + QStringLiteral("/velto.sqlite")))
            throw db::DatabaseError(
                QStringLiteral("no plant database in %1 (create one with \"pcp050 db init\")")
                    .arg(location.folder));
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                          QLatin1StringView(hostConnectionName));
        database.setDatabaseName(QStringLiteral(":memory:"));
        if (!database.open())
            throw db::DatabaseError(database.lastError().text());
        // One file per schema, attached under the schema's name.
        db::attachPlantFiles(database, location.folder);
        return database;
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"),
                                                      QLatin1StringView(hostConnectionName));
    database.setHostName(location.host);
    if (location.port > 0)
        database.setPort(location.port);
    database.setDatabaseName(location.databaseName);
    database.setUserName(userName.isEmpty() ? location.userName : userName);
    database.setPassword(location.password);
    database.setConnectOptions(location.options);
    if (!database.open())
        throw db::DatabaseError(
            QStringLiteral("cannot connect to %1: %2")
                .arg(location.displayText(), database.lastError().databaseText()));
    return database;
}

void exec(QSqlQuery &query)
{
    if (!query.exec())
        throw db::DatabaseError(query.lastError().text());
}

// The hand-shake: one row per parameter, named with the "*BDE*" marker, in n_value order.
void writeHandshakeRows(QSqlDatabase &database, const QList<std::pair<QString, QString>> &rows)
{
    int order = 0;
    for (const auto &[name, value] : rows) {
        QSqlQuery insert(database);
        insert.prepare(QStringLiteral(
            "INSERT INTO velto.velto_session (name, c_value, n_value) VALUES (?, ?, ?)"));
        insert.addBindValue(QString(QStringLiteral("*BDE*") + name));
        insert.addBindValue(value);
        insert.addBindValue(double(++order));
        exec(insert);
    }
}

void setSessionCompany(QSqlDatabase &database, qint64 company)
{
    QSqlQuery call(database);
    call.prepare(
        db::Dialect::of(database).procedureCall(QStringLiteral("VELTO.PKG_VELTO.SET_EMPRESA"),
                                                {QStringLiteral(":empresa")}));
    call.bindValue(QStringLiteral(":empresa"), double(company));
    exec(call);
}

bool anyWindowVisible()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible())
            return true;
    }
    return false;
}

// The smoke run (`./run demo` without a display) plays the user who closes every window the
// module shows. It says what it saw there on standard output (each window's name and title, the
// text of each button and the choice of each list shown in it, so a script can tell the
// language and the company the screen came up with), and what any message or error window said
// on standard error: a smoke run that met one failed.
class SmokeUser : public QObject
{
public:
    SmokeUser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { closeVisibleWindows(); });
        m_timer.start(10);
    }

    bool sawMessage() const { return m_sawMessage; }

    void closeVisibleWindows()
    {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (!window->isVisible())
                continue;
            if (!m_described.contains(window)) {
                m_described.append(window);
                describe(window);
            }
            QString text;
            if (auto *box = qobject_cast<QMessageBox *>(window))
                text = box->text();
            else if (auto *memo = window->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")))
                text = memo->toPlainText();
            if (!text.isNull()) {
                m_sawMessage = true;
                std::fprintf(stderr, "pcp050 open: %s showed: %s\n",
                             qPrintable(window->objectName()), qPrintable(text));
            }
            window->close();
        }
        if (!anyWindowVisible() && QApplication::instance())
            QApplication::quit();
    }

private:
    static void describe(const QWidget *window)
    {
        std::printf("pcp050 open: %s \"%s\"\n", qPrintable(window->objectName()),
                    qPrintable(window->windowTitle()));
        const QList<QWidget *> children = window->findChildren<QWidget *>();
        for (const QWidget *child : children) {
            if (child->objectName().isEmpty() || !child->isVisibleTo(window))
                continue;
            if (const auto *button = qobject_cast<const QAbstractButton *>(child))
                std::printf("  %s: %s\n", qPrintable(child->objectName()),
                            qPrintable(button->text()));
            else if (const auto *list = qobject_cast<const QComboBox *>(child))
                std::printf("  %s: %s\n", qPrintable(child->objectName()),
                            qPrintable(list->currentText()));
        }
        std::fflush(stdout);
    }

    QTimer m_timer;
    bool m_sawMessage = false;
    QList<QPointer<QWidget>> m_described; // a window that will not close is described once
};

class Library
{
public:
    explicit Library(const QString &path)
        : m_handle(dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_handle)
            throw std::runtime_error(std::string("cannot load the module: ") + dlerror());
    }
    ~Library() { dlclose(m_handle); }
    Q_DISABLE_COPY(Library)

    template<typename Function>
    Function resolve(const char *name) const
    {
        void *symbol = dlsym(m_handle, name);
        if (!symbol)
            throw std::runtime_error(std::string("the module does not export ") + name);
        return reinterpret_cast<Function>(symbol);
    }

private:
    void *m_handle;
};

// The host's connection, closed and forgotten when it goes out of scope.
class HostConnection
{
public:
    HostConnection(const db::DatabaseLocation &location, const QString &userName)
        : database(openHostConnection(location, userName))
    {}
    ~HostConnection()
    {
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QLatin1StringView(hostConnectionName));
    }
    Q_DISABLE_COPY(HostConnection)

    QSqlDatabase database;
};

int runModule(const Library &library, QSqlDatabase &database, bool modal, bool smoke,
              qint64 company)
{
    const auto dbSync = library.resolve<DBSyncFunction>("DBSync");
    const auto open = library.resolve<OpenFunction>("Ex_F_RRendimentoIndustrializados");
    const auto libExit = library.resolve<LibExitFunction>("LibExit");

    // LibExit before unloading, whatever happened in between.
    struct Exit
    {
        LibExitFunction libExit;
        ~Exit() { libExit(); }
    } exitGuard{libExit};

    dbSync(nullptr, &database, nullptr);
    setSessionCompany(database, company);

    std::optional<SmokeUser> smokeUser;
    if (smoke)
        smokeUser.emplace();
    open(nullptr, modal ? 1 : 0);
    // A non-modal screen runs in the host's event loop until it is closed.
    if (!modal && anyWindowVisible())
        QApplication::exec();
    return smokeUser && smokeUser->sawMessage() ? 1 : 0;
}

void declareOptions(CommandLine &line)
{
    line.addOption(QStringLiteral("db"), QStringLiteral("DIR|URI"));
    line.addSwitch(QStringLiteral("modal"));
    line.addSwitch(QStringLiteral("smoke"));
    line.addOption(QStringLiteral("language"), QStringLiteral("N"));
    line.addOption(QStringLiteral("company"), QStringLiteral("N"));
    line.addOption(QStringLiteral("user"), QStringLiteral("NAME"));
}

int run(CommandLine &line)
{
    const bool modal = line.isSet(QStringLiteral("modal"));
    const bool smoke = line.isSet(QStringLiteral("smoke"));
    const qint64 language = line.integer(QStringLiteral("language"), 1);
    const qint64 company = line.code(QStringLiteral("company"), 1);
    const QString user = line.value(QStringLiteral("user"));
    line.expectEnd();
    const QString location = line.requiredValue(QStringLiteral("db"));

    const db::DatabaseLocation where = db::DatabaseLocation::parse(location);
    // Declared before the connection so that it is unloaded after the connection is closed:
    // on the embedded server the module's routines live on the connection, their code in the
    // library.
    std::optional<Library> library;
    HostConnection host(where, user);

    // Never the password: the hand-shake rows are plain rows of a table.
    QList<std::pair<QString, QString>> rows{
        {QStringLiteral("SERVER NAME"),
         where.kind == db::DatabaseLocation::Kind::Embedded ? where.folder : where.displayText()},
    };
    const QString sessionUser = user.isEmpty() ? where.userName : user;
    if (!sessionUser.isEmpty())
        rows.append({QStringLiteral("USER NAME"), sessionUser});
    rows.append({QStringLiteral("LANGUAGE"), QString::number(language)});
    rows.append({QStringLiteral("DEFAULT COMPANY"), QString::number(company)});
    writeHandshakeRows(host.database, rows);

    library.emplace(QApplication::applicationDirPath() + QStringLiteral("/../lib/libpcp050.so"));
    return runModule(*library, host.database, modal, smoke, company);
}

} // namespace

Command openCommand()
{
    return {
        QStringLiteral("open"),
        QStringLiteral("open --db DIR|URI [--modal] [--language N] [--company N] [--user NAME] "
                       "[--smoke]"),
        declareOptions,
        run,
    };
}

} // namespace cli
