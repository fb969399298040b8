#pragma once

// What the fuzz targets share: fuzzed texts and the way a broken rule stops the run.

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A broken rule is a finding like a crash: libFuzzer keeps the input that caused it.
[[noreturn]] inline void fail(const char *rule, const QString &detail = {})
{
    std::fprintf(stderr, "broken rule: %s\n%s\n", rule, qPrintable(detail));
    std::abort();
}

inline void check(bool holds, const char *rule, const QString &detail = {})
{
    if (!holds)
        fail(rule, detail);
}

// A text of up to `maxBytes` bytes of UTF-8 (invalid sequences read as U+FFFD). Every fourth
// text or so comes as raw UTF-16 instead, so that lone surrogates get in too.
inline QString text(FuzzedDataProvider &input, size_t maxBytes = 64)
{
    const bool utf16 = input.ConsumeIntegralInRange<int>(0, 3) == 0;
    const std::string bytes = input.ConsumeRandomLengthString(maxBytes);
    if (!utf16)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return QString(reinterpret_cast<const QChar *>(bytes.data()), qsizetype(bytes.size() / 2));
}

// A list written out for a failure message, one element a line.
inline QString shown(const QStringList &lines)
{
    return QLatin1StringView("[\n  ") + lines.join(QLatin1StringView("\n  "))
           + QLatin1StringView("\n]");
}

} // namespace fuzz
