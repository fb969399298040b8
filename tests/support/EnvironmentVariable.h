#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace testsupport {

// Gives an environment variable another value (or none) for as long as it lives, and puts back
// what it was when it goes, also when the test failed halfway.
class EnvironmentVariable
{
public:
    // A null value unsets the variable.
    EnvironmentVariable(const char *name, const QByteArray &value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }
    EnvironmentVariable(const EnvironmentVariable &) = delete;
    EnvironmentVariable &operator=(const EnvironmentVariable &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_saved;
};

} // namespace testsupport
