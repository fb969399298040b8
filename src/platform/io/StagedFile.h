#pragma once

#include <QString>

#include <sys/types.h>

namespace io {

// A file for a writer that opens its output by name (a library that writes a whole package at
// once), staged under a temporary name in the target's own folder and renamed over the target
// when complete. The staged file reaches the disk before the rename, and the rename before
// commit() returns, so after a crash the target holds the earlier file or the new one, whole,
// never an empty one. An earlier file stays as it was until the new one is whole, and a staged
// file that is never committed is removed.
class StagedFile
{
public:
    explicit StagedFile(const QString &target);
    ~StagedFile();
    Q_DISABLE_COPY(StagedFile)

    // Creates the staged file: a missing folder or one closed to us shows here, before anything
    // is written, and so does a target that is no plain file (a folder, a device such as
    // /dev/full, a pipe), which a rename would replace rather than write to. False with
    // errorMessage() set when it cannot be made.
    bool open();
    // The staged file's name, for the writer to open.
    QString fileName() const { return m_stagedName; }
    // Puts the staged file in place of the target, with the target's permissions when it existed
    // (a new one gets what the process's umask allows). False with errorMessage() set when the
    // file could not be synced or renamed (the target then stays as it was), or when the
    // folder's new entry could not be synced (the new file then stands at the path, but may not
    // survive a crash).
    bool commit();
    // Removes the staged file; the target stays as it was.
    void discard();

    // The user's message for the last failure, naming the target and why.
    QString errorMessage() const { return m_errorMessage; }

private:
    bool fail(const QString &message);

    QString m_target;
    QString m_stagedName;
    int m_descriptor = -1;
    mode_t m_finalMode = 0;
    QString m_errorMessage;
};

} // namespace io
