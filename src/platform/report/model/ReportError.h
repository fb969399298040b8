#pragma once

#include <QString>

#include <stdexcept>

namespace report {

// A report that cannot be produced or written: no pipeline, an unknown device, a file that
// cannot be written, a printer that refused the job. The text is for the user.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace report
