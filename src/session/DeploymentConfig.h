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
//   yield_tolerance = 2.0          (percentage points; 0 turns the out-of-tolerance marks off)
//
// Its path is $PCP050_CONFIG, else "pcp050/pcp050.ini" in the XDG configuration folders.
// The two passwords are secrets: nothing in the module logs, prints or shows them, and this
// class deliberately has no way to be printed.
class DeploymentConfig
{
public:
    static constexpr double DefaultYieldTolerance = 2.0;

    QString server;
    QString userName;
    QString password;
    QString rolePassword;
    QString defaultCompany;
    // As written; empty when the file does not set it (yieldTolerance() checks it).
    QString yieldTolerance;

    // How far a yield may stray from its planned yield, in percentage points: the setting, or
    // DefaultYieldTolerance when it is not set. Throws db::DatabaseError, saying what is wrong,
    // for a value that is not a number or is negative.
    double yieldTolerancePoints() const;

    static QString path();
    // The configuration at path(); all values empty when the file does not exist.
    static DeploymentConfig load();
    // Throws db::DatabaseError when an existing file cannot be read.
    static DeploymentConfig read(const QString &path);
    // The settings in the text of such a file (UTF-8); unknown keys and other lines are skipped.
    static DeploymentConfig parse(const QByteArray &text);
};

} // namespace session
