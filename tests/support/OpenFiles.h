#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace testsupport {

// The file descriptors of this process open on files in `folder`, also on files that have no
// name there any more.
inline QList<int> descriptorsIn(const QString &folder)
{
    QList<int> found;
    const QString prefix = QDir(folder).canonicalPath() + QLatin1Char('/');
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &name :
         fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(name));
        if (target.startsWith(prefix))
            found.append(name.toInt());
    }
    return found;
}

} // namespace testsupport
