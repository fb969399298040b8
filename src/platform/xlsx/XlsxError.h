#pragma once

#include <QString>

#include <stdexcept>

namespace xlsx {

// A workbook that cannot be written: a bad sheet name, a cell the format cannot hold, a file
// that cannot be created or completed. The text is for the user: it names the file and the
// system's reason where there is one.
class XlsxError : public std::runtime_error
{
public:
    explicit XlsxError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace xlsx
