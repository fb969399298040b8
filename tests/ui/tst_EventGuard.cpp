/*
 * Tests the UI layer's event guard, its dialog recorder, its translation dispatcher and its
 * INI-based localizer. ui::handleEvent runs a callable and reports whether it finished. An
 * exception goes to the handler installed with setExceptionHandler, or else to a default that
 * shows the exception's plain text in an Error box; a SilentAbort reaches neither. While a
 * DialogRecorder is in scope it captures every ui::Dialogs message instead of showing it,
 * answering from a queue or by a default rule, so the tests can count and inspect messages.
 * Recorders nest. cleanup resets the handler after each test function, so a handler set by one
 * test never reaches the next.
 */
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include "platform/ui/DialogRecorder.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/IniLocalizer.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/TranslationDispatcher.h"

using ui::DialogRecorder;
using ui::MessageType;

namespace {

// One call seen by the installed exception handler: the sender it received, and the exception's
// text as ui::exceptionText gives it.
struct HandlerCall
{
    QObject *sender = nullptr;
    QString text;
};

// Counts the LanguageChange events that reach this widget, to see the dispatcher's change passed
// on to open windows. The base changeEvent still runs.
class LanguageChangeCounter : public QWidget
{
public:
    int count = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++count;
        QWidget::changeEvent(event);
    }
};

// A failing QVERIFY returns from this void helper only. The test is marked failed, but the caller
// keeps running and then fails on its own checks.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

} // namespace

class tst_EventGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function, including ones that failed, so each test starts with the
    // default handler.
    void cleanup() { ui::resetExceptionHandler(); }

    void silentAbortShowsNothing();
    void exceptionsReachTheInstalledHandler_data();
    void exceptionsReachTheInstalledHandler();
    void defaultHandlerShowsThePlainText();
    void failingHandlerFallsBackToThePlainText();
    void setExceptionHandlerReturnsThePreviousOne();
    void guardedSlotReceivesTheSignalArguments();

    void recorderAnswers_data();
    void recorderAnswers();
    void recordersNest();
    void confirmFollowsTheAnswer();

    void dispatcherStartsInPortuguese();
    void dispatcherTellsTheForms();
    void dispatcherCatalogueNames_data();
    void dispatcherCatalogueNames();
    void dispatcherSkipsMissingCatalogues();

    void localizerChoosesItsLanguage_data();
    void localizerChoosesItsLanguage();
    void localizerTranslatesQtTexts();
    void localizerWithoutFile();
};

void tst_EventGuard::silentAbortShowsNothing()
{
    DialogRecorder recorder;
    int handled = 0;
    ui::setExceptionHandler([&](QObject *, const std::exception &) { ++handled; });
    bool ranAfter = false;
    // abortSilently leaves the callable at once. The line after it never runs, handleEvent returns
    // false, and neither the custom handler nor any dialog sees the abort.
    const bool finished = ui::handleEvent(this, [&] {
        ui::abortSilently();
        ranAfter = true;
    });
    QCOMPARE(finished, false);
    QCOMPARE(ranAfter, false);
    QCOMPARE(handled, 0);
    QCOMPARE(recorder.count(), 0);

    // Also without a handler of our own: the default message box stays away.
    ui::resetExceptionHandler();
    ui::handleEvent(this, [] { throw ui::SilentAbort(); });
    QCOMPARE(recorder.count(), 0);
}

void tst_EventGuard::exceptionsReachTheInstalledHandler_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // kind selects what the callable throws: 0 a runtime_error, 1 a logic_error, 2 an int. For the
    // int, the handler still receives a std::exception, whose text exceptionText gives as "Unknown
    // exception".
    QTest::newRow("runtime_error") << 0 << QStringLiteral("ORA-00942: tabela não existe");
    QTest::newRow("logic_error") << 1 << QStringLiteral("bad state");
    QTest::newRow("not a std::exception") << 2 << QStringLiteral("Unknown exception");
}

void tst_EventGuard::exceptionsReachTheInstalledHandler()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    DialogRecorder recorder;
    QList<HandlerCall> calls;
    ui::setExceptionHandler([&](QObject *sender, const std::exception &error) {
        calls.append({sender, ui::exceptionText(error)});
    });
    const bool finished = ui::handleEvent(this, [&] {
        if (kind == 0)
            throw std::runtime_error(expected.toStdString());
        if (kind == 1)
            throw std::logic_error(expected.toStdString());
        throw 42;
    });
    // handleEvent returns false whenever the callable left by an exception. The custom handler
    // runs once, with this test object as its sender, and no dialog is shown.
    QCOMPARE(finished, false);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().sender, this);
    QCOMPARE(calls.first().text, expected);
    QCOMPARE(recorder.count(), 0);
}

// After cleanup no custom handler is set. A callable that returns gives true and shows nothing. A
// thrown error shows exactly one box: type Error, caption "Error", only an Ok button, and the
// message as its text.
void tst_EventGuard::defaultHandlerShowsThePlainText()
{
    DialogRecorder recorder;
    QVERIFY(!ui::hasCustomExceptionHandler());
    QVERIFY(ui::handleEvent(this, [] {}));
    QCOMPARE(recorder.count(), 0);
    ui::handleEvent(this, [] { throw std::runtime_error("Falha na gravação"); });
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.last().type, MessageType::Error);
    QCOMPARE(recorder.last().text, QStringLiteral("Falha na gravação"));
    QCOMPARE(recorder.last().caption, QStringLiteral("Error"));
    QCOMPARE(recorder.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void tst_EventGuard::failingHandlerFallsBackToThePlainText()
{
    DialogRecorder recorder;
    // A handler that throws is caught. The default then shows the original exception's text, and
    // the handler's own error text is never shown.
    ui::setExceptionHandler([](QObject *, const std::exception &) {
        throw std::runtime_error("lookup of the text failed");
    });
    ui::handleEvent(this, [] { throw std::runtime_error("original failure"); });
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("original failure")});
}

void tst_EventGuard::setExceptionHandlerReturnsThePreviousOne()
{
    int first = 0;
    ui::setExceptionHandler([&](QObject *, const std::exception &) { ++first; });
    QVERIFY(ui::hasCustomExceptionHandler());
    // setExceptionHandler returns the handler it replaces, and nullptr restores the default. The
    // returned function still calls the first lambda, so first becomes 1.
    ui::ExceptionHandler previous = ui::setExceptionHandler(nullptr);
    QVERIFY(previous);
    QVERIFY(!ui::hasCustomExceptionHandler());
    previous(nullptr, std::runtime_error("x"));
    QCOMPARE(first, 1);
}

void tst_EventGuard::guardedSlotReceivesTheSignalArguments()
{
    DialogRecorder recorder;
    QLineEdit edit;
    QStringList seen;
    // ui::guarded wraps a slot so that each signal runs through handleEvent with the edit as
    // sender. "bad" throws and shows one default error box, "quiet" aborts without a message, and
    // later signals are still delivered. The three setText calls therefore record three texts and
    // only the message "rejected".
    connect(&edit, &QLineEdit::textChanged, this, ui::guarded(&edit, [&](const QString &text) {
        seen.append(text);
        if (text == QLatin1StringView("bad"))
            throw std::runtime_error("rejected");
        if (text == QLatin1StringView("quiet"))
            ui::abortSilently();
    }));
    // A slot that takes fewer arguments than the signal gives is fine too.
    int plain = 0;
    connect(&edit, &QLineEdit::textChanged, this, ui::guarded(&edit, [&] { ++plain; }));

    edit.setText(QStringLiteral("good"));
    edit.setText(QStringLiteral("bad"));
    edit.setText(QStringLiteral("quiet"));
    QCOMPARE(seen, (QStringList{"good", "bad", "quiet"}));
    // The argument-less slot runs once for each textChanged, three times in all.
    QCOMPARE(plain, 3);
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("rejected")});
}

void tst_EventGuard::recorderAnswers_data()
{
    // The rows fix the recorder's answer rule. A queued answer is used first. Otherwise the
    // default button is used when it is among the offered buttons. Otherwise the first offered
    // button is used: Yes before No, and Ok when the default No is not among Ok|Cancel.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<QList<int>>("queued");
    QTest::addColumn<int>("expected");
    QTest::newRow("ok only") << int(QMessageBox::Ok) << int(QMessageBox::NoButton) << QList<int>{}
                             << int(QMessageBox::Ok);
    QTest::newRow("yes before no")
        << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::NoButton) << QList<int>{}
        << int(QMessageBox::Yes);
    QTest::newRow("default button") << int(QMessageBox::Yes | QMessageBox::No)
                                    << int(QMessageBox::No) << QList<int>{} << int(QMessageBox::No);
    QTest::newRow("default not offered")
        << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::No) << QList<int>{}
        << int(QMessageBox::Ok);
    QTest::newRow("queued answer")
        << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes)
        << QList<int>{QMessageBox::No} << int(QMessageBox::No);
}

void tst_EventGuard::recorderAnswers()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(QList<int>, queued);
    QFETCH(int, expected);
    DialogRecorder recorder;
    for (int answer : queued)
        recorder.addAnswer(QMessageBox::StandardButton(answer));
    // Dialogs::show returns the recorder's answer without opening a window. A Confirmation gets
    // the caption "Confirm".
    const auto answer = ui::Dialogs::show(MessageType::Confirmation, QStringLiteral("Continua?"),
                                          QMessageBox::StandardButtons(buttons),
                                          QMessageBox::StandardButton(defaultButton));
    QCOMPARE(int(answer), expected);
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(int(recorder.last().answer), expected);
    QCOMPARE(recorder.last().text, QStringLiteral("Continua?"));
    QCOMPARE(recorder.last().caption, QStringLiteral("Confirm"));
}

void tst_EventGuard::recordersNest()
{
    // Dialogs::recorder() is the innermost live recorder: none at first, inner while it exists,
    // and outer again once inner is destroyed. Each recorder catches only the messages made while
    // it is innermost.
    QCOMPARE(ui::Dialogs::recorder(), nullptr);
    DialogRecorder outer;
    {
        DialogRecorder inner;
        QCOMPARE(ui::Dialogs::recorder(), &inner);
        ui::Dialogs::warning(QStringLiteral("inner"));
        QCOMPARE(inner.texts(), QStringList{QStringLiteral("inner")});
    }
    QCOMPARE(ui::Dialogs::recorder(), &outer);
    ui::Dialogs::information(QStringLiteral("outer"));
    QCOMPARE(outer.texts(), QStringList{QStringLiteral("outer")});
    QCOMPARE(outer.last().type, MessageType::Information);
}

void tst_EventGuard::confirmFollowsTheAnswer()
{
    DialogRecorder recorder;
    // Queued answers are used in the order they were added. confirm offers Yes and No and returns
    // true only for Yes.
    recorder.addAnswer(QMessageBox::No);
    recorder.addAnswer(QMessageBox::Yes);
    QCOMPARE(ui::Dialogs::confirm(QStringLiteral("first")), false);
    QCOMPARE(ui::Dialogs::confirm(QStringLiteral("second")), true);
    QCOMPARE(recorder.last().buttons, QMessageBox::Yes | QMessageBox::No);
}

void tst_EventGuard::dispatcherStartsInPortuguese()
{
    ui::TranslationDispatcher dispatcher;
    // A new dispatcher becomes instance(). Languages are numbered from 1 in the order of
    // languageNames, so 1 is Portuguese, the starting language.
    QCOMPARE(dispatcher.activeLanguage(), 1);
    QCOMPARE(ui::TranslationDispatcher::instance(), &dispatcher);
    QCOMPARE(ui::TranslationDispatcher::languageNames(),
             (QStringList{"Portuguese", "Spanish", "English"}));
}

void tst_EventGuard::dispatcherTellsTheForms()
{
    ui::TranslationDispatcher dispatcher;
    LanguageChangeCounter form;
    QSignalSpy changed(&dispatcher, &ui::TranslationDispatcher::activeLanguageChanged);
    // setActiveLanguage emits activeLanguageChanged once, with the new number. Setting the same
    // number again emits nothing and sends no new event to the form.
    dispatcher.setActiveLanguage(3);
    QCOMPARE(dispatcher.activeLanguage(), 3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), 3);
    // Qt delivers the change to the application, which passes it on to every window.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(form.count, 1);
    // The same language again is no change.
    dispatcher.setActiveLanguage(3);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(form.count, 1);
}

void tst_EventGuard::dispatcherCatalogueNames_data()
{
    // Portuguese (1) has no suffix, 2 gives "es" and 3 gives "en". Numbers outside 1 to 3 also
    // give an empty suffix, the same as Portuguese.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("portuguese") << 1 << QString();
    QTest::newRow("spanish") << 2 << QStringLiteral("es");
    QTest::newRow("english") << 3 << QStringLiteral("en");
    QTest::newRow("zero") << 0 << QString();
    QTest::newRow("four") << 4 << QString();
}

void tst_EventGuard::dispatcherCatalogueNames()
{
    QFETCH(int, language);
    QFETCH(QString, suffix);
    QCOMPARE(ui::TranslationDispatcher::catalogueSuffix(language), suffix);
}

void tst_EventGuard::dispatcherSkipsMissingCatalogues()
{
    ui::TranslationDispatcher dispatcher;
    // registerCatalogue keeps each name only once. A catalogue with no file for the chosen
    // language is skipped, so switching to Spanish installs nothing.
    dispatcher.registerCatalogue(QStringLiteral(":/i18n/does_not_exist"));
    dispatcher.registerCatalogue(QStringLiteral(":/i18n/does_not_exist"));
    QCOMPARE(dispatcher.catalogues(), QStringList{QStringLiteral(":/i18n/does_not_exist")});
    dispatcher.setActiveLanguage(2);
    QCOMPARE(dispatcher.installedFiles(), QStringList());
}

void tst_EventGuard::localizerChoosesItsLanguage_data()
{
    // index picks an INI section in file order, and an index past the end gives the last section
    // (7 gives English). The English section is empty, so its translation of "&Undo" is the empty
    // string.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("undo");
    QTest::newRow("first") << 0 << QStringLiteral("Portuguese") << QStringLiteral("&Desfazer");
    QTest::newRow("second") << 1 << QStringLiteral("Spanish") << QStringLiteral("&Deshacer");
    QTest::newRow("last") << 2 << QStringLiteral("English") << QString();
    QTest::newRow("past the last") << 7 << QStringLiteral("English") << QString();
}

void tst_EventGuard::localizerChoosesItsLanguage()
{
    QFETCH(int, index);
    QFETCH(QString, language);
    QFETCH(QString, undo);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    // The file uses CRLF line ends and a ";" comment line. "a=b=c" is split at its first '=' only,
    // so key "a" translates to "b=c".
    writeFile(path, "; the plant's translations\r\n"
                    "[Portuguese]\r\n&Undo=&Desfazer\r\nToday=Hoje\r\n"
                    "[Spanish]\r\n&Undo=&Deshacer\r\nToday=Hoy\r\na=b=c\r\n"
                    "[English]\r\n");
    ui::IniLocalizer localizer;
    QVERIFY(localizer.loadFile(path, index));
    QCOMPARE(localizer.languages(), (QStringList{"Portuguese", "Spanish", "English"}));
    QCOMPARE(localizer.languageName(), language);
    QCOMPARE(localizer.translate("QLineEdit", "&Undo"), undo);
    // A key missing from the chosen section, such as "&Redo", translates to an empty string.
    QCOMPARE(localizer.translate("QLineEdit", "&Redo"), QString());
    if (index == 1)
        QCOMPARE(localizer.translate("Any", "a"), QStringLiteral("b=c"));
}

void tst_EventGuard::localizerTranslatesQtTexts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    // This file uses plain LF line ends.
    writeFile(path, "[Portuguese]\n&Undo=&Desfazer\n[Spanish]\n&Undo=&Deshacer\n");
    ui::IniLocalizer localizer;
    QVERIFY(localizer.loadFile(path, 1));
    // Once installed as an application translator, the localizer answers
    // QCoreApplication::translate from section 1, Spanish. After removal the source text comes
    // back.
    QCoreApplication::installTranslator(&localizer);
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Deshacer"));
    QCoreApplication::removeTranslator(&localizer);
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
}

void tst_EventGuard::localizerWithoutFile()
{
    QTemporaryDir dir;
    ui::IniLocalizer localizer;
    // A missing file makes loadFile return false and leaves the localizer empty. A file holding
    // only a comment has no section, and loadFile refuses it as well.
    QVERIFY(!localizer.loadFile(dir.filePath(QStringLiteral("missing.ini")), 1));
    QVERIFY(localizer.isEmpty());
    const QString empty = dir.filePath(QStringLiteral("empty.ini"));
    writeFile(empty, "; nothing but a comment\n");
    QVERIFY(!localizer.loadFile(empty, 1));
}

QTEST_MAIN(tst_EventGuard)
#include "tst_EventGuard.moc"
