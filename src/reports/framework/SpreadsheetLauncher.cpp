/*
 * Opens a written file in a spreadsheet program: first through the desktop's handler for the file,
 * then by starting soffice or libreoffice with --calc. The launcher the forms use is kept in one
 * function-local static, which callers can swap and later restore.
 */
#include "reports/framework/SpreadsheetLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

SpreadsheetLauncher &installedLauncher()
{
    // Initialised with launchSpreadsheetProgram on the first call to either accessor.
    static SpreadsheetLauncher launcher = launchSpreadsheetProgram;
    return launcher;
}

} // namespace

bool launchSpreadsheetProgram(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(absolute)))
        return true;
    // The path is one argument of its own: no shell ever reads it.
    for (const QString &program : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        if (QProcess::startDetached(program, {QStringLiteral("--calc"), absolute}))
            return true;
    }
    return false;
}

SpreadsheetLauncher spreadsheetLauncher()
{
    return installedLauncher();
}

SpreadsheetLauncher setSpreadsheetLauncher(SpreadsheetLauncher launcher)
{
    SpreadsheetLauncher previous = std::move(installedLauncher());
    installedLauncher() = std::move(launcher);
    return previous;
}
