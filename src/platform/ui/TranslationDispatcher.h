#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QTranslator;

namespace ui {

// Chooses the language of the module's translatable forms: 1 Portuguese (the language the forms
// are written in), 2 Spanish, 3 English. Forms that carry translations register their Qt Linguist
// catalogue here once; the dispatcher installs the catalogue of the active language into the
// application, and Qt then sends every widget a QEvent::LanguageChange on which forms retranslate
// themselves. A form created later simply starts in the active language.
class TranslationDispatcher : public QObject
{
    Q_OBJECT

public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    explicit TranslationDispatcher(QObject *parent = nullptr);
    ~TranslationDispatcher() override;
    Q_DISABLE_COPY(TranslationDispatcher)

    // The dispatcher the module's forms follow (the last one created still alive), or null.
    static TranslationDispatcher *instance();

    // "Portuguese", "Spanish", "English", in language-number order.
    static QStringList languageNames();
    // The file suffix of a language's catalogue ("es" for 2, "en" for 3); empty for the design
    // language and for numbers outside 1 to 3, which show the forms' own texts.
    static QString catalogueSuffix(int language);

    int activeLanguage() const { return m_language; }
    void setActiveLanguage(int language);

    // `baseName` names a catalogue family such as ":/i18n/C_Print_Form5"; the files are
    // "<baseName>_es.qm" and "<baseName>_en.qm". Registering a family twice changes nothing.
    void registerCatalogue(const QString &baseName);
    QStringList catalogues() const { return m_catalogues; }
    // The catalogue files currently installed.
    QStringList installedFiles() const { return m_installedFiles; }

Q_SIGNALS:
    void activeLanguageChanged(int language);

private:
    void uninstall();
    void install();

    int m_language = Portuguese;
    QStringList m_catalogues;
    QList<QTranslator *> m_translators;
    QStringList m_installedFiles;
};

} // namespace ui
