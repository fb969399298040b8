#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace ui {

// Translates Qt's own built-in texts (the date editor's and grids' menus, the standard buttons)
// from a plain INI file the plant keeps beside the host program:
//
//   [Portuguese]
//   &Undo=&Desfazer
//   [Spanish]
//   &Undo=&Deshacer
//
// One section per language in the file's order; each key is the source text as Qt writes it,
// the value its translation, whatever the Qt context. A line starting with ';' or '#' is a
// comment. The key ends at the first '='.
class IniLocalizer : public QTranslator
{
    Q_OBJECT

public:
    explicit IniLocalizer(QObject *parent = nullptr);

    // Reads the file and selects the language at `languageIndex` (0-based); an index past the
    // last language takes the last. False when the file cannot be read or has no language.
    bool loadFile(const QString &path, int languageIndex);

    QStringList languages() const { return m_languages; }
    QString languageName() const { return m_language; }
    int textCount() const { return int(m_texts.size()); }

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return m_texts.isEmpty(); }

private:
    QStringList m_languages;
    QString m_language;
    QHash<QString, QString> m_texts;
};

} // namespace ui
