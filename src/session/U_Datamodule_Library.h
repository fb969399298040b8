#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "session/DeploymentConfig.h"

namespace db {
class Connection;
}
namespace ui {
class IniLocalizer;
class TranslationDispatcher;
} // namespace ui
namespace session {
class DatabaseComponent;
}

// The module's shared non-visual container: the connection every query runs on ("Data_Base"),
// the language dispatcher of the translatable forms and the localizer of Qt's own texts.
class TDataModule_Library : public QObject
{
    Q_OBJECT

public:
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;
    Q_DISABLE_COPY(TDataModule_Library)

    ui::TranslationDispatcher *siLangDispatcher_Main() const { return m_siLangDispatcher_Main; }
    db::Connection &Database1() const;
    session::DatabaseComponent *Database1Component() const { return m_database1; }
    ui::IniLocalizer *cxLocalizer() const { return m_cxLocalizer; }
    bool isLocalizerActive() const { return m_localizerActive; }

    // Makes `codigo_empresa` the session's current company.
    void SetEmpresa(double codigo_empresa);

    // Runs each time Database1 opens a connection of its own: enables the suite's role, sets the
    // national-language parameters and the company of "DEFAULT COMPANY" (1 when unusable).
    void Database1AfterConnect(QObject *sender);
    // Loads "traducaodevexpress.ini" from the host program's folder, when there is one.
    void DataModuleCreate(QObject *sender);

    // The parameter list Database1 starts with, before a host hands over its own. The password
    // is left out: the connection takes it straight from the configuration when it opens.
    static QStringList defaultParameters(const session::DeploymentConfig &config);
    static QString localizerFilePath();
    // "DEFAULT COMPANY" read as the after-connect step reads it: 1 when missing or no number.
    static double defaultCompany(const QString &text);

private:
    QSqlDatabase openOwnConnection(const QStringList &parameters, const QString &connectionName);

    ui::TranslationDispatcher *m_siLangDispatcher_Main;
    session::DatabaseComponent *m_database1;
    ui::IniLocalizer *m_cxLocalizer;
    bool m_localizerActive = false;
    session::DeploymentConfig m_config;
    QString m_configError;
};

// The module-wide instance, created at start-up and freed by LibExit. A plain pointer on purpose:
// it is set while the library loads, before the dynamic initialisers of other units may have run,
// so it must be initialised statically.
extern TDataModule_Library *DataModule_Library;
