// The deployment INI reader. Raw input must read the same whatever the line ends, and a file
// written the way an administrator would write it must give back every value exactly: the
// passwords in it are used as they are.

#include "FuzzSupport.h"

#include "session/DeploymentConfig.h"

#include <array>

namespace {

using session::DeploymentConfig;

constexpr std::array<const char *, 5> keys{"server", "user", "password", "role_password",
                                           "default_company"};

QString &field(DeploymentConfig &config, size_t key)
{
    switch (key) {
    case 0:
        return config.server;
    case 1:
        return config.userName;
    case 2:
        return config.password;
    case 3:
        return config.rolePassword;
    default:
        return config.defaultCompany;
    }
}

QString shown(DeploymentConfig config)
{
    QStringList lines;
    for (size_t key = 0; key < keys.size(); ++key)
        lines.append(QLatin1StringView(keys[key]) + QLatin1StringView(" = [") + field(config, key)
                     + QLatin1Char(']'));
    return fuzz::shown(lines);
}

bool same(DeploymentConfig a, DeploymentConfig b)
{
    for (size_t key = 0; key < keys.size(); ++key) {
        if (field(a, key) != field(b, key))
            return false;
    }
    return true;
}

void checkRaw(const QByteArray &text)
{
    const DeploymentConfig config = DeploymentConfig::parse(text);
    QByteArray windows = text;
    windows.replace("\r\n", "\n").replace("\n", "\r\n");
    fuzz::check(same(DeploymentConfig::parse(windows), config),
                "raw: CR LF line ends read the same", shown(config));
    if (!text.startsWith("\xEF\xBB\xBF")) {
        fuzz::check(same(DeploymentConfig::parse("\xEF\xBB\xBF" + text), config),
                    "raw: a byte order mark reads the same", shown(config));
    }
}

// A value as it survives a UTF-8 file, without the line end that would end it.
QString storable(QString value)
{
    value.remove(QLatin1Char('\n'));
    return QString::fromUtf8(value.toUtf8());
}

bool needsQuotes(const QString &value)
{
    return !value.isEmpty()
           && (value.front().isSpace() || value.back().isSpace()
               || (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')));
}

void checkWritten(FuzzedDataProvider &input)
{
    DeploymentConfig expected;
    QByteArray file;
    if (input.ConsumeBool())
        file += "\xEF\xBB\xBF"; // as Notepad saves it
    const QByteArray lineEnd = input.ConsumeBool() ? "\r\n" : "\n";
    for (int line = input.ConsumeIntegralInRange<int>(0, 12); line > 0; --line) {
        const int kind = input.ConsumeIntegralInRange<int>(0, 9);
        if (kind < 3) {
            // A comment, a section or a blank line: nothing to read.
            static const char *starts[] = {"; ", "#", "[pcp050"};
            QString other = storable(fuzz::text(input, 32));
            other.remove(QLatin1Char('\r'));
            file += QByteArray(starts[kind]) + other.toUtf8() + lineEnd;
            continue;
        }
        const auto key = input.ConsumeIntegralInRange<size_t>(0, keys.size() - 1);
        const QString value = storable(fuzz::text(input, 48));
        QByteArray name = keys[key];
        if (input.ConsumeBool())
            name = name.toUpper();
        const QByteArray before = input.ConsumeBool() ? " " : "";
        const QByteArray after = input.ConsumeBool() ? " \t" : "";
        const bool quote = needsQuotes(value) || input.ConsumeBool();
        const QByteArray written = quote ? '"' + value.toUtf8() + '"' : value.toUtf8();
        file += "  " + name + before + '=' + after + written + lineEnd;
        field(expected, key) = value; // the last line of a key wins
    }
    const DeploymentConfig read = DeploymentConfig::parse(file);
    fuzz::check(same(read, expected), "written: every value back exactly",
                QString::fromUtf8(file) + QLatin1StringView("\nread ") + shown(read)
                    + QLatin1StringView("\nexpected ") + shown(expected));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 0 && data[0] % 2 == 0) {
        checkRaw(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    } else {
        FuzzedDataProvider input(data, size);
        input.ConsumeIntegral<uint8_t>();
        checkWritten(input);
    }
    return 0;
}
