#include "platform/io/StagedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/io/WriteFailure.h"

namespace io {

namespace {

QString randomSuffix()
{
    static constexpr char letters[]
        = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix(6, Qt::Uninitialized);
    for (QChar &c : suffix)
        c = QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return suffix;
}

// Makes the folder's entries durable: the rename lives in the folder, not in the file.
int syncFolder(const QByteArray &folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder we may write to but not read cannot be opened to sync; the rename stands.
    if (descriptor < 0)
        return 0;
    int error = 0;
    if (::fsync(descriptor) != 0 && errno != EINVAL) // EINVAL: the file system syncs no folders
        error = errno;
    ::close(descriptor);
    return error;
}

} // namespace

StagedFile::StagedFile(const QString &target)
    : m_target(QFileInfo(target).absoluteFilePath())
{}

StagedFile::~StagedFile()
{
    discard();
}

bool StagedFile::fail(const QString &message)
{
    m_errorMessage = message;
    discard();
    return false;
}

bool StagedFile::open()
{
    discard();
    const QByteArray target = QFile::encodeName(m_target);
    struct stat earlier
    {};
    const bool replaces = ::stat(target.constData(), &earlier) == 0;
    if (replaces && !S_ISREG(earlier.st_mode))
        return fail(notPlainFileMessage(m_target));
    // Never the process's umask changed to learn it, even for a moment: another thread of the
    // host may create a file in that moment. A new file is created with every right the umask
    // allows, and the kernel says which those are; an earlier file's rights are known.
    const mode_t creationMode = replaces ? 0600 : 0666;
    for (int attempt = 0; attempt < 100 && m_descriptor < 0; ++attempt) {
        const QString name = m_target + QLatin1Char('.') + randomSuffix();
        m_descriptor = ::open(QFile::encodeName(name).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, creationMode);
        if (m_descriptor >= 0)
            m_stagedName = name;
        else if (errno != EEXIST)
            return fail(writeFailureMessage(m_target, qt_error_string(errno)));
    }
    if (m_descriptor < 0)
        return fail(writeFailureMessage(m_target, qt_error_string(EEXIST)));
    struct stat created
    {};
    if (::fstat(m_descriptor, &created) != 0)
        return fail(writeFailureMessage(m_target, qt_error_string(errno)));
    m_finalMode = (replaces ? earlier.st_mode : created.st_mode) & 0777;
    // The writer opens the name again to write, so the staged file stays ours alone and
    // writable until it is complete, whatever rights the target gets in the end.
    if ((created.st_mode & 0777) != 0600 && ::fchmod(m_descriptor, 0600) != 0)
        return fail(writeFailureMessage(m_target, qt_error_string(errno)));
    return true;
}

bool StagedFile::commit()
{
    if (m_descriptor < 0)
        return fail(writeFailureMessage(m_target));
    // The data first, then the name: renamed before its data reached the disk, the file could
    // stand empty at the target after a power loss, with the earlier file gone.
    if (::fchmod(m_descriptor, m_finalMode) != 0 || ::fsync(m_descriptor) != 0)
        return fail(writeFailureMessage(m_target, qt_error_string(errno)));
    const int descriptor = std::exchange(m_descriptor, -1);
    if (::close(descriptor) != 0)
        return fail(writeFailureMessage(m_target, qt_error_string(errno)));
    const QByteArray target = QFile::encodeName(m_target);
    // rename(2) replaces an existing target in one step; QFile::rename would refuse it.
    if (::rename(QFile::encodeName(m_stagedName).constData(), target.constData()) != 0)
        return fail(writeFailureMessage(m_target, qt_error_string(errno)));
    m_stagedName.clear();
    if (const int error = syncFolder(QFile::encodeName(QFileInfo(m_target).absolutePath())))
        return fail(writeFailureMessage(m_target, qt_error_string(error)));
    return true;
}

void StagedFile::discard()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_stagedName.isEmpty()) {
        ::unlink(QFile::encodeName(m_stagedName).constData());
        m_stagedName.clear();
    }
}

} // namespace io
