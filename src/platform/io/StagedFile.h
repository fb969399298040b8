#pragma once

#include <QString>

#include <memory>

class QTemporaryFile;

namespace io {

// A file for a writer that opens its output by name (a library that writes a whole package at
// once), staged under a temporary name in the target's own folder and renamed over the target
// when complete. The rename replaces the target in one step, so an earlier file stays as it was
// until the new one is whole, and a staged file that is never committed is removed.
class StagedFile
{
public:
    explicit StagedFile(const QString &target);
    ~StagedFile();
    Q_DISABLE_COPY(StagedFile)

    // Creates the staged file: a missing folder or one closed to us shows here, before anything
    // is written. False with errorMessage() set when it cannot be made.
    bool open();
    // The staged file's name, for the writer to open.
    QString fileName() const;
    // Puts the staged file in place of the target, with the target's permissions when it existed
    // (a new one gets what the process's umask allows).
    bool commit();
    // Removes the staged file; the target stays as it was.
    void discard();

    // The user's message for the last failure, naming the target and why.
    QString errorMessage() const { return m_errorMessage; }

private:
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_staged;
    QString m_errorMessage;
};

} // namespace io
