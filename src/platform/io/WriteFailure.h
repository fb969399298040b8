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

// The first line of every such message: "the file ... could not be written", the path in full.
QString writeFailureHeadline(const QString &path);

// The system's reason for a failed operation on `file`: Qt's text names it only sometimes
// ("Unknown error" for a full disk), errno always. `error` is errno right after the failure,
// 0 when unknown.
QString systemReason(const QFileDevice &file, int error);

} // namespace io
