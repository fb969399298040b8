#pragma once

#include <QString>
#include <QStringList>

namespace report {

class TextMeasure;

// Breaks `text` into the lines a box `widthMm` wide shows: at the text's own line ends, then at
// blanks, and inside a word only when the word alone is wider than the box. No character other
// than the blanks where a line breaks is dropped. An empty text gives no line.
QStringList breakLines(const TextMeasure &measure, const QString &text, double widthMm);

// `text` as the one line a single-line box shows, on the screen and in a PDF alike: line ends,
// tabs and the other control characters count as spaces.
QString asOneLine(const QString &text);

} // namespace report
