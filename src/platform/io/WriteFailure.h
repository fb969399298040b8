#pragma once

#include <QString>

class QFileDevice;

namespace io {

// The message for a file that could not be written: the user's text naming the file, then on a
// line of its own why, in words a user acts on (the folder does not exist, no permission to
// write there, the disk is full), with the system's own text where it adds something.
// `file` is the device that failed, when there was one; ask before it is closed or cancelled,
// while the space it took still counts.
QString writeFailureMessage(const QString &path, const QFileDevice *file = nullptr);
// The same when the failure came from elsewhere than a Qt device (a library writing the file,
// a system call): `systemText` is the system's words for it, empty when there are none.
QString writeFailureMessage(const QString &path, const QString &systemText);

// The first line of every such message: "the file ... could not be written", the path in full.
QString writeFailureHeadline(const QString &path);

// The message for a path that names something other than a plain file (a folder, a device such
// as /dev/full, a named pipe), links followed: a file written beside it and renamed over it would
// take its place instead of being written to it. Empty when the path names a plain file or
// nothing.
QString notPlainFileMessage(const QString &path);

} // namespace io
