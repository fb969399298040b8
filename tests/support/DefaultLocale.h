#pragma once

#include <QLocale>

namespace testsupport {

// Makes `locale` the application's default for as long as it lives, and puts back the one before
// when it goes.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    const QLocale m_saved;
};

} // namespace testsupport
