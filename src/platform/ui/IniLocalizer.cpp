/*
 * Parses the whole file into one table per section and keeps the section names. Only the chosen
 * section's table is kept, and translate() looks source texts up in it whatever their context.
 */
#include "platform/ui/IniLocalizer.h"

#include <QFile>
#include <QList>

namespace ui {

IniLocalizer::IniLocalizer(QObject *parent)
    : QTranslator(parent)
{}

bool IniLocalizer::loadFile(const QString &path, int languageIndex)
{
    // Cleared first, so a failed load leaves the localizer empty and isEmpty() true.
    m_languages.clear();
    m_language.clear();
    m_texts.clear();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));

    QList<QHash<QString, QString>> sections;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))
            || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            m_languages.append(trimmed.mid(1, trimmed.size() - 2).trimmed());
            sections.append(QHash<QString, QString>());
            continue;
        }
        // Key and value come from the untrimmed line, so spaces around '=' stay part of them. A
        // line with no '=', with an empty key, or before any section is skipped.
        const int equals = line.indexOf(QLatin1Char('='));
        if (sections.isEmpty() || equals <= 0)
            continue;
        // A repeated key overwrites, so the last line for it in a section wins.
        sections.last().insert(line.left(equals), line.mid(equals + 1));
    }
    if (sections.isEmpty())
        return false;

    // A negative index takes the first language; with two sections, index 5 takes the second.
    const int index = qBound(0, languageIndex, int(sections.size()) - 1);
    m_language = m_languages.at(index);
    m_texts = sections.at(index);
    return true;
}

QString IniLocalizer::translate(const char *, const char *sourceText, const char *, int) const
{
    if (!sourceText)
        return {};
    // An unknown text gives an empty string, which Qt reads as no translation, so the original
    // text shows.
    return m_texts.value(QString::fromUtf8(sourceText));
}

} // namespace ui
