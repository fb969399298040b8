#pragma once

#include <QString>

#include <functional>

// Starts a spreadsheet program on a written file: true when one could be started.
using SpreadsheetLauncher = std::function<bool(const QString &path)>;

// The desktop's application for the file (QDesktopServices), else LibreOffice Calc through
// "soffice --calc" or "libreoffice --calc".
bool launchSpreadsheetProgram(const QString &path);

// The launcher the report forms use: launchSpreadsheetProgram unless replaced. Tests put in one
// that starts nothing; the previous launcher is returned so it can be put back.
SpreadsheetLauncher spreadsheetLauncher();
SpreadsheetLauncher setSpreadsheetLauncher(SpreadsheetLauncher launcher);
