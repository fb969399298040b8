/*
 * Keeps a process-wide list of live dispatchers, whose newest member is the instance. Each
 * dispatcher owns the translators it loaded. Any change of language or of the registered
 * catalogues removes and deletes them all, then loads again, for the active language, every
 * registered catalogue whose file loads.
 */
#include "platform/ui/TranslationDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTranslator>

namespace ui {
namespace {

QList<TranslationDispatcher *> &liveDispatchers()
{
    // Built on first use; constructors append and destructors remove, so instance() never returns
    // a destroyed dispatcher.
    static QList<TranslationDispatcher *> dispatchers;
    return dispatchers;
}

} // namespace

TranslationDispatcher::TranslationDispatcher(QObject *parent)
    : QObject(parent)
{
    liveDispatchers().append(this);
}

TranslationDispatcher::~TranslationDispatcher()
{
    liveDispatchers().removeOne(this);
    uninstall();
}

TranslationDispatcher *TranslationDispatcher::instance()
{
    return liveDispatchers().isEmpty() ? nullptr : liveDispatchers().last();
}

QStringList TranslationDispatcher::languageNames()
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

QString TranslationDispatcher::catalogueSuffix(int language)
{
    switch (language) {
    case Spanish:
        return QStringLiteral("es");
    case English:
        return QStringLiteral("en");
    default:
        return {};
    }
}

void TranslationDispatcher::setActiveLanguage(int language)
{
    if (language == m_language)
        return;
    // Any number is stored. One outside 1 to 3 gets no suffix, so, as with Portuguese, no
    // catalogue is loaded.
    m_language = language;
    const bool hadTranslators = !m_translators.isEmpty();
    uninstall();
    install();
    // Installing or removing a catalogue already tells every widget; without one the forms
    // still hear of the change (their message-box texts may depend on it).
    if (!hadTranslators && m_translators.isEmpty() && QCoreApplication::instance())
        QCoreApplication::postEvent(QCoreApplication::instance(),
                                    new QEvent(QEvent::LanguageChange));
    Q_EMIT activeLanguageChanged(language);
}

void TranslationDispatcher::registerCatalogue(const QString &baseName)
{
    if (m_catalogues.contains(baseName))
        return;
    m_catalogues.append(baseName);
    uninstall();
    install();
}

void TranslationDispatcher::uninstall()
{
    for (QTranslator *translator : std::as_const(m_translators)) {
        if (QCoreApplication::instance())
            QCoreApplication::removeTranslator(translator);
        // The translators have no parent; the dispatcher deletes each one after taking it out of
        // the application.
        delete translator;
    }
    m_translators.clear();
    m_installedFiles.clear();
}

void TranslationDispatcher::install()
{
    const QString suffix = catalogueSuffix(m_language);
    if (suffix.isEmpty() || !QCoreApplication::instance())
        return;
    for (const QString &baseName : std::as_const(m_catalogues)) {
        // For example, ":/i18n/C_Print_Form5" with English gives ":/i18n/C_Print_Form5_en.qm".
        const QString file = baseName + QLatin1Char('_') + suffix + QLatin1StringView(".qm");
        auto *translator = new QTranslator;
        // A family without a loadable file for this language is skipped, so installedFiles() lists
        // only the catalogues that loaded.
        if (!translator->load(file)) {
            delete translator;
            continue;
        }
        QCoreApplication::installTranslator(translator);
        m_translators.append(translator);
        m_installedFiles.append(file);
    }
}

} // namespace ui
