#pragma once

#include <QByteArray>
#include <QString>

namespace session {

// Where the module connects when it has to connect by itself (no host connection handed over):
// an INI file kept by the plant's administrators, never written by the module.
//
//   server = /srv/plant            (an embedded database folder, or a postgresql:// URI)
//   user = pcp
//   password = ...
//   role_password = ...
//   default_company = 1
//
// Its path is $PCP050_CONFIG, else "pcp050/pcp050.ini" in the XDG configuration folders.
// The two passwords are secrets: nothing in the module logs, prints or shows them, and this
// class deliberately has no way to be printed.
class DeploymentConfig
{
public:
    QString server;
    QString userName;
    QString password;
    QString rolePassword;
    QString defaultCompany;

    static QString path();
    // The configuration at path(); all values empty when the file does not exist.
    static DeploymentConfig load();
    // Throws db::DatabaseError when an existing file cannot be read.
    static DeploymentConfig read(const QString &path);
    // The settings in the text of such a file (UTF-8); unknown keys and other lines are skipped.
    static DeploymentConfig parse(const QByteArray &text);
};

} // namespace session
