#include "platform/report/fill/LineBreak_p.h"

#include "platform/report/fill/TextMeasure_p.h"

namespace report {
namespace {

// The longest start of `word` that fits, at least one character so that a box narrower than
// one letter still makes progress.
qsizetype fittingLength(const TextMeasure &measure, QStringView word, double widthMm)
{
    qsizetype low = 1;
    qsizetype high = word.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (measure.widthMm(word.left(middle).toString()) <= widthMm)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

void breakParagraph(const TextMeasure &measure, QStringView paragraph, double widthMm,
                    QStringList &lines)
{
    QString line;
    qsizetype position = 0;
    while (position < paragraph.size()) {
        // The next word with the blanks in front of it.
        qsizetype wordStart = position;
        while (wordStart < paragraph.size() && paragraph.at(wordStart).isSpace())
            ++wordStart;
        qsizetype wordEnd = wordStart;
        while (wordEnd < paragraph.size() && !paragraph.at(wordEnd).isSpace())
            ++wordEnd;
        const QStringView blanks = paragraph.mid(position, wordStart - position);
        QStringView word = paragraph.mid(wordStart, wordEnd - wordStart);
        position = wordEnd;

        const QString candidate = line + blanks + word;
        if (measure.widthMm(candidate) <= widthMm) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty()) {
            lines.append(line);
            line.clear();
        }
        // A word wider than the box goes over as many lines as it needs.
        while (!word.isEmpty() && measure.widthMm(word.toString()) > widthMm) {
            const qsizetype length = fittingLength(measure, word, widthMm);
            lines.append(word.left(length).toString());
            word = word.mid(length);
        }
        line = word.toString();
    }
    if (!line.isEmpty())
        lines.append(line);
}

} // namespace

QStringList breakLines(const TextMeasure &measure, const QString &text, double widthMm)
{
    QStringList lines;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    // Trailing line ends add no empty lines at the bottom of the box.
    qsizetype count = paragraphs.size();
    while (count > 0 && paragraphs.at(count - 1).trimmed().isEmpty())
        --count;
    for (qsizetype i = 0; i < count; ++i) {
        if (paragraphs.at(i).trimmed().isEmpty())
            lines.append(QString());
        else
            breakParagraph(measure, paragraphs.at(i), widthMm, lines);
    }
    return lines;
}

QString asOneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return line;
}

} // namespace report
