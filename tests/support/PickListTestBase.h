#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "platform/db/Connection.h"
#include "platform/ui/EventGuard.h"
#include "session/PlantDatabase.h"
#include "support/DefaultLocale.h"
#include "support/TestDatabases.h"

namespace testsupport {

// What the pick-list tests share: the errors the dialogs hand to the module's handler are kept
// as texts, each test gets a fresh plant of its own on "Data_Base", and no test may leave the
// wait cursor behind. Header only: the tests that use it link the module's units.
class PickListTestBase : public QObject
{
protected:
    explicit PickListTestBase(const char *hostName)
        : m_hostName(QLatin1StringView(hostName))
    {}

    // From initTestCase.
    void installHandler()
    {
        m_locale.emplace(QLocale::c());
        ui::setExceptionHandler([this](QObject *, const std::exception &error) {
            m_handled.append(ui::exceptionText(error));
        });
    }

    // From init.
    void startTest()
    {
        db::Connection::create(db::DataBaseAlias);
        m_handled.clear();
    }

    // From cleanup, once the dialog is gone.
    void finishTest()
    {
        db::Connection::remove(db::DataBaseAlias);
        m_host = QSqlDatabase();
        dropConnection(m_hostName);
        m_fresh.reset();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A fresh plant holding what `statements` insert, attached as "Data_Base" as the host's
    // connection is.
    void openPlant(Backend backend, const QStringList &statements,
                   ServerLocale locale = ServerLocale::Cluster)
    {
        m_fresh = std::make_unique<FreshDatabase>(backend, locale);
        m_host = plant::initialize(m_fresh->location(), m_hostName);
        QSqlQuery insert(m_host);
        for (const QString &statement : statements)
            QVERIFY2(insert.exec(statement), qPrintable(statement));
        db::Connection::byName(db::DataBaseAlias).attach(m_host);
    }

    std::unique_ptr<FreshDatabase> m_fresh;
    QSqlDatabase m_host;
    QStringList m_handled;

private:
    QString m_hostName;
    // Put back when the test object goes, after its last test.
    std::optional<DefaultLocale> m_locale;
};

// The steps the tests of one pick-list dialog share: the dialog they drive, its children by
// name, a run of it with the user's part played while it is up, the codes its grid lists and
// the search bar used as the user uses it.
template<typename Dialog>
class PickListDialogTest : public PickListTestBase
{
protected:
    using PickListTestBase::PickListTestBase;

    // From cleanup: the dialog goes before the plant it reads.
    void finishDialogTest()
    {
        m_dialog.reset();
        finishTest();
    }

    template<typename T>
    T *child(const char *name) const
    {
        T *widget = m_dialog->template findChild<T *>(QLatin1StringView(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }

    // Calls `open` with `interact` played once the dialog's event loop runs; a dialog still up
    // afterwards is cancelled so a failed check cannot hang the test.
    template<typename Open>
    auto playWhileOpen(Open open, const std::function<void()> &interact)
    {
        QTimer::singleShot(0, m_dialog.get(), [this, interact] {
            interact();
            if (m_dialog->isVisible())
                m_dialog->reject();
        });
        return open();
    }

    // The numbers in `column` of the grid `gridName`, top to bottom.
    QList<qint64> gridColumn(const char *gridName, int column) const
    {
        const auto *grid = child<QTableView>(gridName);
        QList<qint64> codes;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            codes.append(grid->model()->index(row, column).data().toLongLong());
        return codes;
    }

    enum class StartSearch { Enter, Button };
    // The search bar as the user works it: the radio button `option` chosen (null: left as it
    // is), a click in the search box, its text replaced by `text` typed key by key (accented
    // letters included), and the search started with Enter in the box or with its button.
    void searchFor(const QString &text, const char *option, StartSearch start)
    {
        if (option)
            QTest::mouseClick(child<QAbstractButton>(option), Qt::LeftButton);
        auto *box = child<QLineEdit>("Word_Search");
        QTest::mouseClick(box, Qt::LeftButton);
        box->clear();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        if (start == StartSearch::Enter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            QTest::mouseClick(child<QAbstractButton>("B_Pesquisa"), Qt::LeftButton);
    }

    std::unique_ptr<Dialog> m_dialog;
};

} // namespace testsupport
