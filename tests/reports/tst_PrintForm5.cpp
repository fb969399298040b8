/*
 * Qt Test suite for the report form base TF_Print_Form5 and its preview. It checks the tool bar's
 * layout, the guard that ignores a second click while a run is going, that a field's exit handling
 * runs before the click handler, Enter-key navigation, language switches and the message texts.
 * ProbeForm stands in for a derived report screen: both buttons reach one handler, which records
 * each run and can run a one-shot action in the middle of it. Before each test, init() switches
 * the language back to Portuguese, creates a fresh DialogRecorder and routes exceptions into
 * m_errors. cleanup() undoes the exception routing and destroys the recorder.
 */
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/report/model/MemoryPipeline.h"
#include "platform/report/model/Report.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FormToolBar.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/TranslationDispatcher.h"
#include "reports/framework/C_Print_Form5.h"
#include "reports/framework/U_Preview.h"
#include "support/DefaultLocale.h"
#include "support/ModalWindow.h"
#include "support/WidgetInk.h"

namespace {

// Runs a field's exit handling when the focus leaves it, through the event guard, as the report
// screens' code fields do.
class ExitHandler : public QObject
{
public:
    // The filter is parented to the field, so it is destroyed with the field and needs no other
    // owner.
    ExitHandler(QWidget *field, std::function<void()> onExit)
        : QObject(field)
        , m_onExit(std::move(onExit))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Running m_onExit through ui::handleEvent lets a thrown error reach the exception handler
        // that init() sets; focusExitRunsBeforeHandler expects "connection lost" in m_errors for
        // this reason.
        if (event->type() == QEvent::FocusOut)
            ui::handleEvent(watched, m_onExit);
        // Returning false never swallows the event, so the field still loses focus as usual.
        return false;
    }

private:
    std::function<void()> m_onExit;
};

// A report screen as the module derives them: one handler serves both buttons and tells a print
// run from a preview by the sender. Its fields, in tab order: two code fields, a memo, a rich
// memo, a data grid, a plain table, a button and a last field.
class ProbeForm : public TF_Print_Form5
{
public:
    ProbeForm()
    {
        setObjectName(QStringLiteral("F_Probe"));
        // The fixed size differs from the base form's 481x199, as derived screens set their own.
        setFixedSize(642, 362);
        // Fields are created in tab order, which Qt takes as the default focus chain; the Enter
        // rows depend on it, for example edtUltimo wrapping back to edtCodigo.
        auto *fields = new QVBoxLayout(clientArea());
        edtCodigo = add<QLineEdit>(fields, "edtCodigo");
        // The Enter rows expect "12" unchanged, and the Key_5 row expects "125" after the cursor
        // is put at the end.
        edtCodigo->setText(QStringLiteral("12"));
        // codeReturns stays 0 only if the form takes Enter before the line edit emits
        // returnPressed; enterNavigation checks this.
        QObject::connect(edtCodigo, &QLineEdit::returnPressed, this, [this] { ++codeReturns; });
        edtDescricao = add<QLineEdit>(fields, "edtDescricao");
        memo = add<QPlainTextEdit>(fields, "memo");
        // With the cursor at the end, Return turns "a" into "a\n"; both memos use this.
        memo->setPlainText(QStringLiteral("a"));
        richMemo = add<QTextEdit>(fields, "richMemo");
        richMemo->setPlainText(QStringLiteral("a"));
        grid = add<ui::DataGrid>(fields, "grid");
        // Each view gets a model of its own, so moving the current cell in one leaves the other
        // alone.
        grid->setModel(tableModel());
        table = add<QTableView>(fields, "table");
        table->setModel(tableModel());
        button = add<QPushButton>(fields, "button");
        button->setText(QStringLiteral("..."));
        QObject::connect(button, &QPushButton::clicked, this, [this] { ++buttonClicks; });
        edtUltimo = add<QLineEdit>(fields, "edtUltimo");

        // B_Imprime reaches the same override as B_Visualiza through this binding, so the sender
        // alone tells print from preview.
        setImprimeHandler([this](QObject *sender) { B_VisualizaClick(sender); });
    }

    void B_VisualizaClick(QObject *sender) override
    {
        // The base behaviour runs first, so the recording and the one-shot action below happen
        // inside the base's run.
        TF_Print_Form5::B_VisualizaClick(sender);
        // Only the B_Imprime pointer counts as a print; any other sender, such as B_Visualiza, is
        // recorded as "screen".
        runs.append(sender == B_Imprime ? QStringLiteral("print") : QStringLiteral("screen"));
        // Taken at handler time, so focusExitRunsBeforeHandler can show what the exit handling
        // wrote before the run started.
        seenDescription = edtDescricao->text();
        // One-shot: what the next run does while it is on.
        if (during) {
            // The action is moved out and cleared before it is called, so a nested click that got
            // through would not run it a second time.
            const std::function<void()> run = std::move(during);
            during = nullptr;
            run();
        }
    }

    // One entry per handler call, "print" or "screen", in call order.
    QStringList runs;
    QString seenDescription;
    // Set by a test before a click; it is cleared once a run uses it.
    std::function<void()> during;
    // Counts real clicks on the field button; Enter on it must leave this at 0.
    int buttonClicks = 0;
    // Enter keys that reached edtCodigo itself.
    int codeReturns = 0;

    QLineEdit *edtCodigo = nullptr;
    QLineEdit *edtDescricao = nullptr;
    QPlainTextEdit *memo = nullptr;
    QTextEdit *richMemo = nullptr;
    ui::DataGrid *grid = nullptr;
    QTableView *table = nullptr;
    QPushButton *button = nullptr;
    QLineEdit *edtUltimo = nullptr;

private:
    // Parents every widget to the client area and names it, so tests and stateOf can find it with
    // findChild.
    template<typename Widget>
    Widget *add(QVBoxLayout *fields, const char *name)
    {
        auto *widget = new Widget(clientArea());
        widget->setObjectName(QString::fromLatin1(name));
        fields->addWidget(widget);
        return widget;
    }

    QStandardItemModel *tableModel()
    {
        // Two rows by three columns, owned by the form. Each cell holds row*3+column, so row 1,
        // column 2 shows "5".
        auto *model = new QStandardItemModel(2, 3, this);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column)
                model->setItem(row, column, new QStandardItem(QString::number(row * 3 + column)));
        }
        return model;
    }
};

QString cellOf(const QTableView *view)
{
    // An invalid current index yields "-1,-1".
    const QModelIndex current = view->currentIndex();
    return QStringLiteral("%1,%2").arg(current.row()).arg(current.column());
}

// What Enter or another key may have changed in a field.
QString stateOf(const ProbeForm &form, const QString &name)
{
    // Each name maps to the state that a key could change; any other name is read as a QLineEdit
    // child's text.
    if (name == QLatin1StringView("memo"))
        return form.memo->toPlainText();
    if (name == QLatin1StringView("richMemo"))
        return form.richMemo->toPlainText();
    if (name == QLatin1StringView("grid"))
        return cellOf(form.grid);
    if (name == QLatin1StringView("table"))
        return cellOf(form.table);
    if (name == QLatin1StringView("button"))
        return QStringLiteral("clicks %1").arg(form.buttonClicks);
    return form.findChild<QLineEdit *>(name)->text();
}

// The window caption, plus the text and tool tip of each of the four buttons that the language
// switch changes.
struct ToolBarTexts
{
    QString caption;
    QString visualiza, visualizaHint;
    QString imprime, imprimeHint;
    QString envia, enviaHint;
    QString sair, sairHint;
};

ToolBarTexts textsOf(const TF_Print_Form5 &form)
{
    // Values are listed in the struct's member order, because aggregate initialisation assigns
    // them by position.
    return {form.windowTitle(),      form.B_Visualiza->text(),  form.B_Visualiza->toolTip(),
            form.B_Imprime->text(),  form.B_Imprime->toolTip(), form.B_Envia->text(),
            form.B_Envia->toolTip(), form.B_Sair->text(),       form.B_Sair->toolTip()};
}

ToolBarTexts expectedTexts(int language)
{
    // Language 2 is Spanish and 3 is English. Every other value, 1 and 4 included, gets the
    // Portuguese texts, which is what the language 4 row expects.
    switch (language) {
    case 2:
        return {QStringLiteral("Reporte"),
                QStringLiteral("&Ver"),
                QStringLiteral("Vea el informe en video"),
                QStringLiteral("&Imprime"),
                QStringLiteral("Imprimir el informe"),
                QStringLiteral("&Envia"),
                QStringLiteral("Enviar correo"),
                QStringLiteral("&Salir"),
                QStringLiteral("Cierre la ventana")};
    case 3:
        return {QStringLiteral("Report"),
                QStringLiteral("&View"),
                QStringLiteral("View the report on video"),
                QStringLiteral("&Print"),
                QStringLiteral("Print the report"),
                QStringLiteral("&Send"),
                QStringLiteral("Send E-mail"),
                QStringLiteral("E&xit"),
                QStringLiteral("Close the window")};
    default:
        return {QStringLiteral("Relatorio"),
                QStringLiteral("&Visualiza"),
                QStringLiteral("Exibir o relatório em vídeo"),
                QStringLiteral("&Imprime"),
                QStringLiteral("Imprimir o relatório"),
                QStringLiteral("&Envia"),
                QStringLiteral("Enviar E-mail"),
                QStringLiteral("&Sair"),
                QStringLiteral("Fechar a janela")};
    }
}

void compareTexts(const ToolBarTexts &actual, const ToolBarTexts &expected)
{
    // A QCOMPARE that fails returns from this helper only, so the first differing field is
    // reported and the caller goes on.
    QCOMPARE(actual.caption, expected.caption);
    QCOMPARE(actual.visualiza, expected.visualiza);
    QCOMPARE(actual.visualizaHint, expected.visualizaHint);
    QCOMPARE(actual.imprime, expected.imprime);
    QCOMPARE(actual.imprimeHint, expected.imprimeHint);
    QCOMPARE(actual.envia, expected.envia);
    QCOMPARE(actual.enviaHint, expected.enviaHint);
    QCOMPARE(actual.sair, expected.sair);
    QCOMPARE(actual.sairHint, expected.sairHint);
}

// Runs `answer` on the modal window that `open` shows, closing it afterwards if it did not.
void whenModal(const std::function<void()> &open, const std::function<void(QWidget *)> &answer)
{
    // The finder takes whatever modal widget is active, so `answer` gets the window that `open`
    // brought up.
    testsupport::driveModal([] { return QApplication::activeModalWidget(); }, open,
                            [&answer](QWidget &window) { answer(&window); });
}

// The forms hear of a language change through posted events.
void deliverLanguageChange()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // A second pass delivers any LanguageChange event posted while the first pass was being
    // handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

} // namespace

// Test cases run against one TranslationDispatcher and one default locale that last for the whole
// run.
class tst_PrintForm5 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void toolBar();
    void captionsAreWhole_data();
    void captionsAreWhole();
    void clickRunsBoundHandler_data();
    void clickRunsBoundHandler();
    void secondClickDuringRunIsIgnored_data();
    void secondClickDuringRunIsIgnored();
    void runEndingClearsGuard_data();
    void runEndingClearsGuard();
    void focusExitRunsBeforeHandler_data();
    void focusExitRunsBeforeHandler();
    void enterNavigation_data();
    void enterNavigation();
    void enterWithoutFocusedField();
    void escapeDoesNotClose();
    void sairCloses();
    void configuraShowsPrintDialog();
    void languageSwitchOnOpenForm_data();
    void languageSwitchOnOpenForm();
    void formMadeLaterStartsInLanguage();
    void derivedCaptionStays();
    void messageTexts_data();
    void messageTexts();
    void messageBoxShowsTranslatedButtons();
    void previewReleasesWindow();

private:
    void showActive(QWidget *form);

    std::unique_ptr<ui::TranslationDispatcher> m_dispatcher;
    // Recreated for every test, so count() and texts() start empty.
    std::unique_ptr<ui::DialogRecorder> m_recorder;
    // Texts of exceptions that reached the handler set in init(), in arrival order.
    QStringList m_errors;
    // Optional, so the locale can be restored in cleanupTestCase before the program exits.
    std::optional<testsupport::DefaultLocale> m_locale;
};

void tst_PrintForm5::initTestCase()
{
    // Brazilian Portuguese is the default locale for every test.
    m_locale.emplace(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_dispatcher = std::make_unique<ui::TranslationDispatcher>();
}

void tst_PrintForm5::init()
{
    // Each test starts in Portuguese with the change delivered, so a language left by an earlier
    // test does not carry over.
    m_dispatcher->setActiveLanguage(ui::TranslationDispatcher::Portuguese);
    deliverLanguageChange();
    m_recorder = std::make_unique<ui::DialogRecorder>();
    m_errors.clear();
    // Exceptions that reach the platform's handler are collected as text, so a test can compare
    // them instead of failing.
    ui::setExceptionHandler([this](QObject *, const std::exception &error) {
        m_errors.append(ui::exceptionText(error));
    });
}

void tst_PrintForm5::cleanup()
{
    // Undoes init() for this test.
    ui::resetExceptionHandler();
    m_recorder.reset();
}

void tst_PrintForm5::cleanupTestCase()
{
    // Torn down in the reverse order of initTestCase.
    m_dispatcher.reset();
    m_locale.reset();
}

void tst_PrintForm5::showActive(QWidget *form)
{
    form->show();
    form->activateWindow();
    // Mouse and key events and focus checks need the window active. A failure here returns from
    // this helper only.
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void tst_PrintForm5::toolBar()
{
    // Uses the base form itself to check its default name, size and tool bar.
    TF_Print_Form5 form;
    QCOMPARE(form.objectName(), QStringLiteral("F_Print_Form5"));
    QCOMPARE(form.size(), QSize(481, 199));
    showActive(&form);

    QCOMPARE(form.Panel_ToolBar->objectName(), QStringLiteral("Panel_ToolBar"));
    QCOMPARE(form.Panel_ToolBar->height(), 37);
    QCOMPARE(form.Panel_ToolBar->toolBar()->objectName(), QStringLiteral("ToolBar1"));
    QCOMPARE(form.Panel_ToolBar->topStrip()->height(), 5);

    const QList<QToolButton *> order = {form.B_Visualiza, form.B_Imprime, form.B_Exportar,
                                        form.B_Envia, form.B_Sair};
    const QStringList names = {"B_Visualiza", "B_Imprime", "B_Exportar", "B_Envia", "B_Sair"};
    // B_Exportar and B_Envia exist but stay hidden; the other three are shown.
    const QList<bool> visible = {true, true, false, false, true};
    for (int i = 0; i < order.size(); ++i) {
        QCOMPARE(order[i]->objectName(), names[i]);
        QCOMPARE(order[i]->isVisible(), visible[i]);
        // Every button, hidden ones included, is 65x26 and never takes keyboard focus.
        QCOMPARE(order[i]->size(), QSize(65, 26));
        QCOMPARE(order[i]->focusPolicy(), Qt::NoFocus);
    }
    QCOMPARE(form.B_Exportar->text(), QStringLiteral("E&xportar"));
    QVERIFY(form.B_Visualiza->x() < form.B_Imprime->x());
    QVERIFY(form.B_Imprime->x() < form.B_Sair->x());
    // ToolButton1 sits after B_Sair and is only 8 pixels wide.
    QVERIFY(form.B_Sair->x() < form.ToolButton1->x());
    QCOMPARE(form.ToolButton1->width(), 8);
    QCOMPARE(form.printDialog()->objectName(), QStringLiteral("PrintDialog1"));
    // The print dialog offers a page range.
    QVERIFY(form.printDialog()->testOption(QAbstractPrintDialog::PrintPageRange));
}

void tst_PrintForm5::clickRunsBoundHandler_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("run");

    QTest::newRow("Visualiza previews") << "B_Visualiza"
                                        << "screen";
    QTest::newRow("Imprime prints") << "B_Imprime"
                                    << "print";
}

void tst_PrintForm5::clickRunsBoundHandler()
{
    QFETCH(QString, button);
    QFETCH(QString, run);

    // A single click gives exactly one run of the expected kind. Afterwards the guard is down and
    // no message was shown.
    ProbeForm form;
    showActive(&form);
    QTest::mouseClick(form.findChild<QToolButton *>(button), Qt::LeftButton);
    QCOMPARE(form.runs, QStringList{run});
    QVERIFY(!form.runInProgress());
    QCOMPARE(m_recorder->count(), 0);
}

void tst_PrintForm5::secondClickDuringRunIsIgnored_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("nesting");
    QTest::addColumn<QString>("run");

    // Four button pairs times three ways of nesting gives 12 rows. The recorded run is always the
    // first button's.
    const QStringList nestings = {"processEvents", "eventLoop", "modalDialog"};
    for (const QString &nesting : nestings) {
        QTest::addRow("Visualiza, Visualiza, %s", qPrintable(nesting))
            << "B_Visualiza"
            << "B_Visualiza" << nesting << "screen";
        QTest::addRow("Visualiza, Imprime, %s", qPrintable(nesting))
            << "B_Visualiza"
            << "B_Imprime" << nesting << "screen";
        QTest::addRow("Imprime, Visualiza, %s", qPrintable(nesting))
            << "B_Imprime"
            << "B_Visualiza" << nesting << "print";
        QTest::addRow("Imprime, Imprime, %s", qPrintable(nesting))
            << "B_Imprime"
            << "B_Imprime" << nesting << "print";
    }
}

void tst_PrintForm5::secondClickDuringRunIsIgnored()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, nesting);
    QFETCH(QString, run);

    ProbeForm form;
    showActive(&form);
    QToolButton *secondButton = form.findChild<QToolButton *>(second);
    bool guardUpDuringRun = false;
    bool nestedLoopRan = false;
    // Runs inside the first run: it notes whether the guard is up, then lets a second click arrive
    // through a nested event loop.
    form.during = [&] {
        guardUpDuringRun = form.runInProgress();
        if (nesting == QLatin1StringView("processEvents")) {
            // The report engine lets queued events through while it lays out pages.
            QMetaObject::invokeMethod(secondButton, &QToolButton::click, Qt::QueuedConnection);
            QCoreApplication::processEvents();
            nestedLoopRan = true;
        } else if (nesting == QLatin1StringView("eventLoop")) {
            QEventLoop loop;
            // The timer fires only once loop.exec() is running, so the click happens inside the
            // nested loop, which then quits.
            QTimer::singleShot(0, &loop, [&] {
                QTest::mouseClick(secondButton, Qt::LeftButton);
                nestedLoopRan = true;
                loop.quit();
            });
            loop.exec();
        } else {
            // A modal window (the preview) is up while the run goes on.
            QDialog modal(&form);
            // The timer fires inside modal.exec(). It clicks while the dialog is up, then accept()
            // ends exec.
            QTimer::singleShot(0, &modal, [&] {
                secondButton->click();
                nestedLoopRan = true;
                modal.accept();
            });
            modal.exec();
        }
    };

    QTest::mouseClick(form.findChild<QToolButton *>(first), Qt::LeftButton);
    // Shows that the second click was really attempted, so a single recorded run means it was
    // ignored, not missed.
    QVERIFY(nestedLoopRan);
    QVERIFY(guardUpDuringRun);
    QCOMPARE(form.runs, QStringList{run});
    // The ignored click produces no message and no error entry.
    QCOMPARE(m_recorder->count(), 0);
    QCOMPARE(m_errors, QStringList());
    QVERIFY(!form.runInProgress());

    // Once the run is over, a click starts a new one.
    QTest::mouseClick(secondButton, Qt::LeftButton);
    QCOMPARE(form.runs.size(), 2);
}

void tst_PrintForm5::runEndingClearsGuard_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("errors");

    // For a silent abort only the warning is recorded and no error is logged; a thrown error lands
    // in m_errors with its text.
    QTest::newRow("normal end") << "normal" << QStringList() << QStringList();
    QTest::newRow("warning, then silent abort")
        << "silentAbort" << QStringList{"Informe a data final."} << QStringList();
    QTest::newRow("error") << "error" << QStringList() << QStringList{"ORA-00942"};
}

void tst_PrintForm5::runEndingClearsGuard()
{
    QFETCH(QString, ending);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, errors);

    ProbeForm form;
    showActive(&form);
    // Ends the run in the middle of the handler, through a warning plus silent abort or through an
    // exception.
    form.during = [&] {
        if (ending == QLatin1StringView("silentAbort")) {
            ui::Dialogs::warning(QStringLiteral("Informe a data final."));
            ui::abortSilently();
        }
        if (ending == QLatin1StringView("error"))
            throw std::runtime_error("ORA-00942");
    };

    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    // The guard is down again after every kind of ending.
    QVERIFY(!form.runInProgress());
    QCOMPARE(m_recorder->texts(), messages);
    QCOMPARE(m_errors, errors);

    // The next click runs, for either button, and adds no message of its own.
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    QCOMPARE(form.runs, (QStringList{"screen", "print"}));
    QCOMPARE(m_recorder->texts(), messages);
    QCOMPARE(m_errors, errors);
}

void tst_PrintForm5::focusExitRunsBeforeHandler_data()
{
    QTest::addColumn<QString>("exit");
    QTest::addColumn<QString>("seenDescription");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("errors");

    // With "42" typed, the lookup writes "Produto 42". A refusal resets the code and writes
    // "<Todas>". A failure leaves the description empty.
    QTest::newRow("code looked up") << "lookup"
                                    << "Produto 42" << QStringList() << QStringList();
    QTest::newRow("code refused with a warning")
        << "refuse"
        << "<Todas>" << QStringList{"Produto não encontrado."} << QStringList();
    QTest::newRow("look-up fails") << "fail"
                                   << "" << QStringList() << QStringList{"connection lost"};
}

void tst_PrintForm5::focusExitRunsBeforeHandler()
{
    QFETCH(QString, exit);
    QFETCH(QString, seenDescription);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, errors);

    ProbeForm form;
    QStringList order;
    // Owned by edtCodigo; it fires when the code field loses focus.
    new ExitHandler(form.edtCodigo, [&] {
        order.append(QStringLiteral("exit"));
        if (exit == QLatin1StringView("lookup")) {
            form.edtDescricao->setText(QStringLiteral("Produto ") + form.edtCodigo->text());
        } else if (exit == QLatin1StringView("refuse")) {
            form.edtCodigo->setText(QStringLiteral("0"));
            form.edtDescricao->setText(QStringLiteral("<Todas>"));
            ui::Dialogs::warning(QStringLiteral("Produto não encontrado."));
            ui::abortSilently();
        } else {
            throw std::runtime_error("connection lost");
        }
    });
    form.during = [&] { order.append(QStringLiteral("click")); };
    showActive(&form);
    // Focus is on the code field before its text changes, so the click that follows is what makes
    // it lose focus.
    form.edtCodigo->setFocus();
    QVERIFY(form.edtCodigo->hasFocus());
    // Set in code, so no focus change and no exit handling happens yet.
    form.edtCodigo->setText(QStringLiteral("42"));

    // The "exit, click" order shows the exit handling runs before the handler. The run still
    // happens after a refusal or a failure, as `runs` shows.
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QCOMPARE(order, (QStringList{"exit", "click"}));
    QCOMPARE(form.seenDescription, seenDescription);
    QCOMPARE(form.runs, QStringList{"screen"});
    QVERIFY(!form.edtCodigo->hasFocus());
    QCOMPARE(m_recorder->texts(), messages);
    QCOMPARE(m_errors, errors);
}

// Columns: start field, cell to select first (views only), key, field focused afterwards, and the
// start field's state afterwards.
void tst_PrintForm5::enterNavigation_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<QString>("stateAfter");

    QTest::newRow("line edit: next field, nothing typed")
        << "edtCodigo"
        << "" << int(Qt::Key_Return) << "edtDescricao"
        << "12";
    QTest::newRow("keypad Enter in a line edit") << "edtCodigo"
                                                 << "" << int(Qt::Key_Enter) << "edtDescricao"
                                                 << "12";
    QTest::newRow("other key reaches the field") << "edtCodigo"
                                                 << "" << int(Qt::Key_5) << "edtCodigo"
                                                 << "125";
    QTest::newRow("memo: new line") << "memo"
                                    << "" << int(Qt::Key_Return) << "memo"
                                    << "a\n";
    QTest::newRow("rich memo: new line") << "richMemo"
                                         << "" << int(Qt::Key_Return) << "richMemo"
                                         << "a\n";
    // In the data grid, Return on the last column wraps to column 0 of the same row ("0,2" gives
    // "0,0"), and from column 0 it moves right ("1,0" gives "1,1").
    QTest::newRow("data grid, last column: first column") << "grid"
                                                          << "0,2" << int(Qt::Key_Return) << "grid"
                                                          << "0,0";
    QTest::newRow("data grid, first column: second column")
        << "grid"
        << "1,0" << int(Qt::Key_Return) << "grid"
        << "1,1";
    // A plain table keeps its cell and hands focus to the next field.
    QTest::newRow("plain table: next field") << "table"
                                             << "0,2" << int(Qt::Key_Return) << "button"
                                             << "0,2";
    // Return on a button moves on without clicking it, so buttonClicks stays 0.
    QTest::newRow("button: next field, not clicked") << "button"
                                                     << "" << int(Qt::Key_Return) << "edtUltimo"
                                                     << "clicks 0";
    QTest::newRow("last field: back to the first") << "edtUltimo"
                                                   << "" << int(Qt::Key_Return) << "edtCodigo"
                                                   << "";
}

void tst_PrintForm5::enterNavigation()
{
    QFETCH(QString, field);
    QFETCH(QString, setUp);
    QFETCH(int, key);
    QFETCH(QString, focusAfter);
    QFETCH(QString, stateAfter);

    ProbeForm form;
    showActive(&form);
    auto *start = form.findChild<QWidget *>(field);
    start->setFocus();
    QVERIFY(start->hasFocus());
    // The data grid matches here too, since cellOf takes it as a QTableView.
    if (auto *view = qobject_cast<QTableView *>(start)) {
        const QStringList cell = setUp.split(QLatin1Char(','));
        view->setCurrentIndex(view->model()->index(cell[0].toInt(), cell[1].toInt()));
    }
    // The cursor goes to the end, so "5" makes "125" and Return in a memo appends the new line.
    if (auto *edit = qobject_cast<QLineEdit *>(start))
        edit->end(false);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(start))
        memo->moveCursor(QTextCursor::End);
    // QPlainTextEdit does not derive from QTextEdit, so both casts are needed, and at most one of
    // them matches.
    if (auto *memo = qobject_cast<QTextEdit *>(start))
        memo->moveCursor(QTextCursor::End);

    // The key goes to the focused widget, so it first passes whatever Enter handling the form
    // does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    QCOMPARE(stateOf(form, field), stateAfter);
    // The line edit never saw Enter, and no key started a report run.
    QCOMPARE(form.codeReturns, 0);
    QCOMPARE(form.runs, QStringList());
}

void tst_PrintForm5::enterWithoutFocusedField()
{
    ProbeForm form;
    showActive(&form);
    // Clears whatever field showActive left focused, so the form has no focused field.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QCOMPARE(QApplication::focusWidget(), nullptr);
    // With no field focused, Return on the form puts focus on the first field.
    QTest::keyClick(&form, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.edtCodigo);
}

void tst_PrintForm5::escapeDoesNotClose()
{
    ProbeForm form;
    showActive(&form);
    form.edtCodigo->setFocus();
    // Escape leaves the form open.
    QTest::keyClick(form.edtCodigo, Qt::Key_Escape);
    QVERIFY(form.isVisible());
}

void tst_PrintForm5::sairCloses()
{
    ProbeForm form;
    bool closedByButton = false;
    // The form runs modally through exec(). The click on B_Sair happens inside that loop and must
    // hide the form without starting a run.
    testsupport::driveModal<ProbeForm>(
        form, [&] { form.exec(); },
        [&](ProbeForm &) {
            QTest::mouseClick(form.B_Sair, Qt::LeftButton);
            closedByButton = !form.isVisible();
        });
    QVERIFY(closedByButton);
    QCOMPARE(form.runs, QStringList());
}

void tst_PrintForm5::configuraShowsPrintDialog()
{
    ProbeForm form;
    showActive(&form);
    QString shown;
    // B_ConfiguraClick opens the print dialog modally; the answer records its name and closes it.
    whenModal([&] { form.B_ConfiguraClick(&form); },
              [&](QWidget *window) {
                  shown = window->objectName();
                  window->close();
              });
    QCOMPARE(shown, QStringLiteral("PrintDialog1"));
    // Closing the print dialog leaves the form open and starts no run.
    QVERIFY(form.isVisible());
    QCOMPARE(form.runs, QStringList());
}

void tst_PrintForm5::languageSwitchOnOpenForm_data()
{
    QTest::addColumn<QList<int>>("languages");

    QTest::newRow("1, 2, 3, 1") << QList<int>{1, 2, 3, 1};
    QTest::newRow("1, 3, 2, 1") << QList<int>{1, 3, 2, 1};
    QTest::newRow("same language twice") << QList<int>{2, 2, 1};
    // Language 4 falls to expectedTexts' default branch, so the Portuguese texts are expected.
    QTest::newRow("outside 1 to 3 shows the written texts") << QList<int>{3, 4, 1};
}

void tst_PrintForm5::languageSwitchOnOpenForm()
{
    QFETCH(QList<int>, languages);

    TF_Print_Form5 form;
    showActive(&form);
    compareTexts(textsOf(form), expectedTexts(1));
    for (int language : languages) {
        m_dispatcher->setActiveLanguage(language);
        deliverLanguageChange();
        compareTexts(textsOf(form), expectedTexts(language));
        // B_Exportar keeps its Portuguese text and tool tip in every language.
        QCOMPARE(form.B_Exportar->text(), QStringLiteral("E&xportar"));
        QCOMPARE(form.B_Exportar->toolTip(), QStringLiteral("Exportar"));
    }
}

void tst_PrintForm5::formMadeLaterStartsInLanguage()
{
    // A form built after the switch starts in English without any further change event.
    m_dispatcher->setActiveLanguage(ui::TranslationDispatcher::English);
    deliverLanguageChange();
    TF_Print_Form5 form;
    compareTexts(textsOf(form), expectedTexts(3));
}

void tst_PrintForm5::derivedCaptionStays()
{
    ProbeForm form;
    // A caption set by a derived form survives the switch to Spanish, while the button texts
    // change.
    form.setWindowTitle(QStringLiteral("PCP050 - Rendimento Industrializados"));
    showActive(&form);
    m_dispatcher->setActiveLanguage(ui::TranslationDispatcher::Spanish);
    deliverLanguageChange();
    QCOMPARE(form.windowTitle(), QStringLiteral("PCP050 - Rendimento Industrializados"));
    QCOMPARE(form.B_Visualiza->text(), QStringLiteral("&Ver"));
}

void tst_PrintForm5::messageTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");

    // One row per standard button, with its text in Portuguese, Spanish and English.
    struct Row
    {
        QMessageBox::StandardButton button;
        const char *key;
        QString portuguese, spanish, english;
    };
    const QList<Row> table = {
        {QMessageBox::Yes, "Yes", "&Yes", "&Sí", "&Yes"},
        {QMessageBox::No, "No", "&No", "&No", "&No"},
        {QMessageBox::Ok, "OK", "OK", "OK", "OK"},
        {QMessageBox::Cancel, "Cancel", "Cancel", "Cancelar", "Cancel"},
        {QMessageBox::Abort, "Abort", "&Abort", "&Abortar", "&Abort"},
        {QMessageBox::Retry, "Retry", "&Retry", "&Reintente", "&Retry"},
        {QMessageBox::Ignore, "Ignore", "&Ignore", "&Pasar por alto", "&Ignore"},
        {QMessageBox::NoToAll, "No To All", "N&o to All", "N&o a todo", "N&o to All"},
        {QMessageBox::YesToAll, "Yes To All", "Yes to &All", "Sí &a todo", "Yes to &All"},
        {QMessageBox::Help, "Help", "&Help", "&Ayudar", "&Help"},
    };
    // Each button yields three rows, with language numbers 1, 2 and 3.
    for (const Row &row : table) {
        QTest::addRow("%s, Portuguese", row.key) << 1 << int(row.button) << row.portuguese;
        QTest::addRow("%s, Spanish", row.key) << 2 << int(row.button) << row.spanish;
        QTest::addRow("%s, English", row.key) << 3 << int(row.button) << row.english;
    }
    // Captions, keyed by a negative message type.
    const QList<std::tuple<ui::MessageType, const char *, QStringList>> captions = {
        {ui::MessageType::Warning, "Warning", {"Warning", "Advertencia", "Warning"}},
        {ui::MessageType::Error, "Error", {"Error", "Error", "Error"}},
        {ui::MessageType::Information,
         "Information",
         {"Information", "Información", "Information"}},
        {ui::MessageType::Confirmation, "Confirm", {"Confirm", "Confirmar", "Confirm"}},
    };
    for (const auto &[type, key, texts] : captions) {
        for (int language = 1; language <= 3; ++language) {
            QTest::addRow("caption %s, language %d", key, language)
                << language << -1 - int(type) << texts[language - 1];
        }
    }
}

void tst_PrintForm5::messageTexts()
{
    QFETCH(int, language);
    QFETCH(int, button);
    QFETCH(QString, text);

    // The texts come with the report forms' catalogue.
    TF_Print_Form5 form;
    // No change event is delivered, because the texts are read straight from the dialogs' lookups.
    m_dispatcher->setActiveLanguage(language);
    // A negative value marks a caption row and is turned back into the message type.
    if (button < 0)
        QCOMPARE(ui::Dialogs::caption(ui::MessageType(-1 - button)), text);
    else
        QCOMPARE(ui::Dialogs::buttonText(QMessageBox::StandardButton(button)), text);
}

// A real confirmation box in Spanish shows "Confirmar" with "&Sí" and "&No". Clicking No makes the
// call return No.
void tst_PrintForm5::messageBoxShowsTranslatedButtons()
{
    TF_Print_Form5 form;
    m_dispatcher->setActiveLanguage(ui::TranslationDispatcher::Spanish);
    m_recorder.reset(); // a real box this time

    QString caption;
    QStringList buttons;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    whenModal(
        [&] {
            answer = ui::Dialogs::show(ui::MessageType::Confirmation, QStringLiteral("Continua?"),
                                       QMessageBox::Yes | QMessageBox::No);
        },
        [&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            // The active modal window must be the QMessageBox itself.
            QVERIFY(box);
            caption = box->windowTitle();
            buttons = {box->button(QMessageBox::Yes)->text(), box->button(QMessageBox::No)->text()};
            box->button(QMessageBox::No)->click();
        });
    QCOMPARE(answer, QMessageBox::No);
    QCOMPARE(caption, QStringLiteral("Confirmar"));
    QCOMPARE(buttons, (QStringList{"&Sí", "&No"}));
}

void tst_PrintForm5::captionsAreWhole_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("portuguese") << int(ui::TranslationDispatcher::Portuguese);
    QTest::newRow("spanish") << int(ui::TranslationDispatcher::Spanish);
    QTest::newRow("english") << int(ui::TranslationDispatcher::English);
}

// At the platform's font every caption of the report form's tool bar and of the preview's
// reaches the screen whole: no descender ("Imprime") cut off at the button's edge.
void tst_PrintForm5::captionsAreWhole()
{
    // The language is set before either window is built, so they start with its captions.
    QFETCH(int, language);
    m_dispatcher->setActiveLanguage(language);
    deliverLanguageChange();
    TF_Print_Form5 form;
    TF_Preview preview;
    QList<QToolButton *> buttons{form.B_Visualiza, form.B_Imprime, form.B_Sair};
    // The preview's buttons are found by name; QVERIFY(button) below fails if one is missing.
    for (const char *name : {"B_Sair", "B_Imprime"})
        buttons.append(preview.findChild<QToolButton *>(QLatin1StringView(name)));
    for (QToolButton *button : std::as_const(buttons)) {
        QVERIFY(button);
        const testsupport::CaptionRows rows = testsupport::captionRows(button);
        // The failure message names the button, its caption and the counts, such as "B_Imprime
        // \"&Imprime\": 11 of 12 rows drawn".
        QVERIFY2(rows.drawn >= rows.needed,
                 qPrintable(QStringLiteral("%1 \"%2\": %3 of %4 rows drawn")
                                .arg(button->objectName(), button->text())
                                .arg(rows.drawn)
                                .arg(rows.needed)));
    }
}

void tst_PrintForm5::previewReleasesWindow()
{
    // A one-column, one-row pipeline sent to the screen device is enough for Preview to open its
    // window.
    report::MemoryPipeline rows({QStringLiteral("CODIGO")});
    rows.addRow({1});
    report::Report report;
    report.setPipeline(&rows);
    report.setDeviceType(report::screenDeviceName);

    ProbeForm form;
    // A QPointer becomes null once the object it watches is destroyed.
    QPointer<TF_Preview> shown;
    bool modal = false;
    whenModal([&] { form.Preview(&form, report); },
              [&](QWidget *window) {
                  shown = F_Preview;
                  // The window that was shown must be the modal window that is up, and it must be
                  // visible.
                  modal = shown == window && shown->isVisible();
                  window->close();
              });
    QVERIFY(modal);
    // After closing, the preview window has been destroyed, F_Preview is reset to nullptr, and the
    // report's device type is still the screen.
    QVERIFY(shown.isNull());
    QCOMPARE(F_Preview, nullptr);
    QCOMPARE(report.deviceType(), report::screenDeviceName);
}

QTEST_MAIN(tst_PrintForm5)
#include "tst_PrintForm5.moc"
