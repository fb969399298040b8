/*
 * Builds the user's text for a failed write: a headline naming the absolute path, then a reason
 * found by looking at the folder, the target and the disk, then the system's own words. Every text
 * is translated under the io::WriteFailure context.
 */
#include "platform/io/WriteFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/stat.h>

#include <cerrno>

namespace io {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("io::WriteFailure", text);
}

// Below this the disk counts as full: a report or a workbook needs more than that.
constexpr qint64 nearlyFullBytes = 1024 * 1024;

// The checks run in this order and the first that holds wins: folder missing, folder path not a
// folder, no write right on the folder or on an existing target, disk full; empty when none holds.
QString reason(const QString &path, const QString &systemText)
{
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return tr("A pasta \"%1\" não existe.").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return tr("\"%1\" não é uma pasta.").arg(QDir::toNativeSeparators(folder.filePath()));
    // The message names the target when it exists, since its own rights may be what blocks, and
    // otherwise the folder.
    if (!folder.isWritable() || (target.exists() && !target.isWritable()))
        return tr("Sem permissão para gravar em \"%1\".")
            .arg(QDir::toNativeSeparators(target.exists() ? target.absoluteFilePath()
                                                          : folder.filePath()));
    // Qt words a full disk as the system does; the free space is the check that does not
    // depend on the language of that text.
    const QStorageInfo storage(folder.filePath());
    // Any failure on a volume with under 1 MiB free is reported as a full disk, whatever the
    // system text says.
    const bool full = systemText.contains(qt_error_string(ENOSPC))
                      || (storage.isValid() && storage.bytesAvailable() < nearlyFullBytes);
    if (full)
        return tr("Não há espaço livre no disco de \"%1\".")
            .arg(QDir::toNativeSeparators(storage.rootPath()));
    return {};
}

} // namespace

QString writeFailureHeadline(const QString &path)
{
    return tr("Não foi possível gravar o arquivo \"%1\".")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

QString notPlainFileMessage(const QString &path)
{
    struct stat status
    {};
    // stat follows links; a failed stat (nothing at the path) or a regular file gives an empty
    // message.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return {};
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    return writeFailureHeadline(path) + QLatin1Char('\n')
           + tr("\"%1\" não é um arquivo comum: é uma pasta, um dispositivo ou um canal.")
                 .arg(shown);
}

QString writeFailureMessage(const QString &path, const QFileDevice *file)
{
    // A device that reports no error adds no system line.
    return writeFailureMessage(path, file && file->error() != QFileDevice::NoError
                                         ? file->errorString()
                                         : QString());
}

QString writeFailureMessage(const QString &path, const QString &systemText)
{
    QString message = writeFailureHeadline(path);
    const QString why = reason(path, systemText);
    if (!why.isEmpty())
        message += QLatin1Char('\n') + why;
    if (!systemText.isEmpty())
        message += QLatin1Char('\n') + tr("(Sistema: %1)").arg(systemText);
    return message;
}

} // namespace io
