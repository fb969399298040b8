/*
 * Arguments consumes a list of command-line words by removing each one it reads. Every take call
 * shrinks m_arguments, and expectEnd() at the end names the first word nothing asked for. An
 * option is matched by its exact spelling, and its value is the word that follows it.
 */
#include "cli/Command.h"

namespace cli {

QString Arguments::take(const QString &name)
{
    // indexOf finds only the first occurrence; a repeated option stays in the list for expectEnd()
    // to report.
    const int at = m_arguments.indexOf(name);
    if (at < 0)
        return {};
    if (at + 1 >= m_arguments.size())
        throw UsageError(QStringLiteral("%1 needs a value").arg(name));
    const QString value = m_arguments.at(at + 1);
    m_arguments.remove(at, 2);
    return value;
}

bool Arguments::takeFlag(const QString &name)
{
    return m_arguments.removeAll(name) > 0;
}

qint64 Arguments::takeInteger(const QString &name, qint64 fallback)
{
    const QString text = take(name);
    // take() returns a null QString only when the name is absent, which is what selects the
    // fallback.
    if (text.isNull())
        return fallback;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("%1 must be a whole number, not \"%2\"").arg(name, text));
    return value;
}

QDate Arguments::takeDate(const QString &name)
{
    const QString text = take(name);
    if (text.isNull())
        return {};
    // Zero-padded days and months are tried first, then unpadded ones, so both spellings read.
    QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!date.isValid())
        throw UsageError(
            QStringLiteral("%1 must be a date as dd/mm/yyyy, not \"%2\"").arg(name, text));
    return date;
}

QString Arguments::takePositional(const QString &what)
{
    // An option is skipped together with its value.
    for (int i = 0; i < m_arguments.size(); i += 2) {
        if (!m_arguments.at(i).startsWith(QLatin1String("--")))
            return m_arguments.takeAt(i);
    }
    throw UsageError(QStringLiteral("missing %1").arg(what));
}

void Arguments::expectEnd() const
{
    if (!m_arguments.isEmpty())
        throw UsageError(QStringLiteral("unexpected argument \"%1\"").arg(m_arguments.first()));
}

} // namespace cli
