#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/report/devices/PrinterDevice.h"

namespace testsupport {

// While it lives, printed pages go to a temporary folder of its own, as on a machine without a
// printer. The printer settings are put back when it goes, also when the test failed halfway.
class SpoolFolder
{
public:
    SpoolFolder()
    {
        report::PrinterDevice::setForceSpool(true);
        report::PrinterDevice::setSpoolDirectory(m_dir.path());
    }
    ~SpoolFolder()
    {
        report::PrinterDevice::setForceSpool(false);
        report::PrinterDevice::setSpoolDirectory(QString());
    }
    SpoolFolder(const SpoolFolder &) = delete;
    SpoolFolder &operator=(const SpoolFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QStringList files(const QStringList &patterns = {}) const
    {
        return QDir(m_dir.path()).entryList(patterns, QDir::Files);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
