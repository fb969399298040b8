#pragma once

#include <QFile>
#include <QString>
#include <QUuid>

#include <stdexcept>

namespace testsupport {

// What the PostgreSQL test cluster wrote to its log (PCP050_TEST_PG_LOG, which `./run test`
// sets) from the moment this object was made. The server runs with its default settings, so a
// failing statement is logged whole. Tests running at the same time write to the same log:
// a test looks for words that only it uses, such as a password from uniqueSecret().
class ServerLog
{
public:
    ServerLog()
        : m_path(qEnvironmentVariable("PCP050_TEST_PG_LOG"))
    {
        if (m_path.isEmpty())
            throw std::runtime_error("PCP050_TEST_PG_LOG is not set: run the tests through "
                                     "./run test, which starts the PostgreSQL test cluster");
        QFile log(m_path);
        if (!log.open(QIODevice::ReadOnly))
            throw std::runtime_error("the test cluster's log cannot be read");
        m_start = log.size();
    }

    QString written() const
    {
        QFile log(m_path);
        if (!log.open(QIODevice::ReadOnly) || !log.seek(m_start))
            throw std::runtime_error("the test cluster's log cannot be read");
        return QString::fromUtf8(log.readAll());
    }

    // A password no other test uses, in the form the suite's role passwords take.
    static QString uniqueSecret()
    {
        return QUuid::createUuid().toString(QUuid::Id128).toUpper().left(29);
    }

private:
    QString m_path;
    qint64 m_start = 0;
};

} // namespace testsupport
