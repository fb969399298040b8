#include "platform/io/StagedFile.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/io/WriteFailure.h"

namespace io {

namespace {

QFileDevice::Permissions permissionsForNewFile()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    if (mode & S_IRUSR)
        permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        permissions |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        permissions |= QFileDevice::WriteOther;
    return permissions;
}

} // namespace

StagedFile::StagedFile(const QString &target)
    : m_target(QFileInfo(target).absoluteFilePath())
{}

StagedFile::~StagedFile()
{
    discard();
}

bool StagedFile::open()
{
    m_staged = std::make_unique<QTemporaryFile>(m_target + QStringLiteral(".XXXXXX"));
    if (!m_staged->open()) {
        m_errorMessage = writeFailureMessage(m_target, m_staged.get());
        m_staged.reset();
        return false;
    }
    // The writer opens the name again and writes from its first byte.
    m_staged->close();
    return true;
}

QString StagedFile::fileName() const
{
    return m_staged ? m_staged->fileName() : QString();
}

bool StagedFile::commit()
{
    if (!m_staged) {
        m_errorMessage = writeFailureMessage(m_target);
        return false;
    }
    const QFileInfo earlier(m_target);
    m_staged->setPermissions(earlier.exists() ? earlier.permissions() : permissionsForNewFile());
    // rename(2) replaces an existing target in one step; QFile::rename would refuse it.
    if (std::rename(QFile::encodeName(m_staged->fileName()).constData(),
                    QFile::encodeName(m_target).constData())
        != 0) {
        const int error = errno;
        m_errorMessage = writeFailureMessage(m_target,
                                             QString::fromLocal8Bit(std::strerror(error)));
        discard();
        return false;
    }
    m_staged->setAutoRemove(false);
    m_staged.reset();
    return true;
}

void StagedFile::discard()
{
    // QTemporaryFile removes its file when it goes.
    m_staged.reset();
}

} // namespace io
