/*
 * Checks a ListPicker bound to a db::Query that yields three rows from an in-memory SQLite
 * database, keyed by CHAVE and shown by TEXTO. init builds the connection, the query and the
 * picker fresh for each test, and cleanup removes them in reverse order. Each test opens the query
 * itself and then drives the picker through setKey, key clicks or setReadOnly. It then checks,
 * together, the picker's shown text, the query's current row read through fieldByName, and how
 * many afterScroll signals a QSignalSpy counted.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

#include <memory>

#include "lookup/ListPicker.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace {

// Name under which db::Connection registers the database; db::Query is built from this name rather
// than from the Qt connection name.
const QString dataBase = QStringLiteral("Data_Base");
// Qt's own connection name, kept apart so cleanup can close and remove the QSqlDatabase after
// db::Connection has let go of it.
const QString memoryConnection = QStringLiteral("tst-list-picker");

} // namespace

// A picker over a list of three rows: what a key does to the shown text, the list's current row
// and its row-change notification.
class tst_ListPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void openingSelectsTheFirstRow();
    void keys_data();
    void keys();
    void pickingAnEntry();
    void closedList();
    void readOnly();

private:
    std::unique_ptr<db::Query> m_list;
    std::unique_ptr<ListPicker> m_picker;
};

void tst_ListPicker::init()
{
    {
        // The QSqlDatabase handle lives only in this block, so no copy of it is still alive when
        // cleanup calls removeDatabase; Qt warns when handles remain.
        QSqlDatabase memory = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        memoryConnection);
        memory.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(memory.open());
        db::Connection::create(dataBase).attach(memory);
    }
    m_list = std::make_unique<db::Query>(dataBase);
    // Constant SELECTs joined by UNION ALL give three rows with no table to create; the CHAVE
    // values 10, 20 and 30 are the keys the tests pass to setKey.
    m_list->setSql(QStringLiteral("SELECT 10 AS CHAVE, 'dez' AS TEXTO UNION ALL "
                                  "SELECT 20, 'vinte' UNION ALL SELECT 30, 'trinta'"));
    m_picker = std::make_unique<ListPicker>();
    // The picker is bound while the query is still closed, so what the picker does when the query
    // opens is part of every test.
    m_picker->setList(m_list.get(), QStringLiteral("CHAVE"), QStringLiteral("TEXTO"));
}

void tst_ListPicker::cleanup()
{
    // Reverse of init: the picker goes before the query it is bound to, and the query before the
    // connection its name refers to.
    m_picker.reset();
    m_list.reset();
    db::Connection::remove(dataBase);
    // Passing false fetches the handle without opening it again, so close acts only on the
    // existing connection.
    QSqlDatabase::database(memoryConnection, false).close();
    QSqlDatabase::removeDatabase(memoryConnection);
}

void tst_ListPicker::openingSelectsTheFirstRow()
{
    // Opening must scroll exactly once, onto the first row (CHAVE 10), while the picker still
    // shows nothing.
    QSignalSpy scrolled(m_list.get(), &db::Query::afterScroll);
    m_list->open();
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(m_list->fieldByName(QStringLiteral("CHAVE")).asInteger(), 10);
    QCOMPARE(m_picker->count(), 3);
    QCOMPARE(m_picker->itemText(2), QStringLiteral("trinta"));
    // No key given yet: nothing shown.
    QCOMPARE(m_picker->currentText(), QString());
    QVERIFY(m_picker->key().isNull());
}

void tst_ListPicker::keys_data()
{
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("scrolls");

    // row: the list's current row (its CHAVE) after the second key; scrolls: notifications
    // the second key gave.
    QTest::newRow("another key") << QVariant(20) << QVariant(30) << QStringLiteral("trinta") << 30
                                 << 1;
    QTest::newRow("same key") << QVariant(20) << QVariant(20) << QStringLiteral("vinte") << 20 << 0;
    // The key 20.0 as a double is expected to count as the same key as the integer 20, so no
    // scroll happens.
    QTest::newRow("same key as a float")
        << QVariant(20) << QVariant(20.0) << QStringLiteral("vinte") << 20 << 0;
    // A key with no row empties the shown text, but the list stays on row 20 and key() still
    // returns 99.
    QTest::newRow("key of no row") << QVariant(20) << QVariant(99) << QString() << 20 << 0;
    // After the unmatched key 99 the list is still on its first row, 10, yet setting 10 is
    // expected to scroll once.
    QTest::newRow("the current row again")
        << QVariant(99) << QVariant(10) << QStringLiteral("dez") << 10 << 1;
}

void tst_ListPicker::keys()
{
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(QString, shown);
    QFETCH(int, row);
    QFETCH(int, scrolls);
    m_list->open();
    m_picker->setKey(first);
    // The spy starts after the first key, so it counts only what the second key does.
    QSignalSpy scrolled(m_list.get(), &db::Query::afterScroll);
    m_picker->setKey(second);
    QCOMPARE(m_picker->currentText(), shown);
    QCOMPARE(m_picker->key(), second);
    QCOMPARE(m_list->fieldByName(QStringLiteral("CHAVE")).asInteger(), row);
    QCOMPARE(scrolled.count(), scrolls);
}

void tst_ListPicker::pickingAnEntry()
{
    m_list->open();
    m_picker->setKey(10);
    QSignalSpy scrolled(m_list.get(), &db::Query::afterScroll);
    QSignalSpy keys(m_picker.get(), &ListPicker::keyChanged);
    // The picker must be shown and focused so that the Down key click reaches it and moves to the
    // next row.
    m_picker->show();
    m_picker->setFocus();
    QTest::keyClick(m_picker.get(), Qt::Key_Down);
    QCOMPARE(m_picker->currentText(), QStringLiteral("vinte"));
    QCOMPARE(m_picker->key().toInt(), 20);
    QCOMPARE(m_list->fieldByName(QStringLiteral("CHAVE")).asInteger(), 20);
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(keys.count(), 1);
}

// A closed list shows nothing and keeps the key; reopened, the key's row is shown again.
void tst_ListPicker::closedList()
{
    m_list->open();
    m_picker->setKey(30);
    m_list->close();
    QCOMPARE(m_picker->count(), 0);
    QCOMPARE(m_picker->currentText(), QString());
    QCOMPARE(m_picker->key().toInt(), 30);
    // A key set while the list is closed shows nothing yet; it takes effect when the list opens
    // again.
    m_picker->setKey(20);
    QCOMPARE(m_picker->currentText(), QString());
    m_list->open();
    QCOMPARE(m_picker->currentText(), QStringLiteral("vinte"));
}

void tst_ListPicker::readOnly()
{
    // Colors are read from the application palette so that the picker's palette can be compared
    // against the values it is expected to take.
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    m_list->open();
    m_picker->setKey(10);
    m_picker->show();
    m_picker->setFocus();
    // Read-only gives the edit area the Button color, and the Down key leaves the key at 10;
    // switching back restores Base, and Down moves the key to 20.
    m_picker->setReadOnly(true);
    QCOMPARE(m_picker->palette().color(QPalette::Base), buttonFace);
    QTest::keyClick(m_picker.get(), Qt::Key_Down);
    QCOMPARE(m_picker->key().toInt(), 10);
    m_picker->setReadOnly(false);
    QCOMPARE(m_picker->palette().color(QPalette::Base), window);
    QTest::keyClick(m_picker.get(), Qt::Key_Down);
    QCOMPARE(m_picker->key().toInt(), 20);
}

QTEST_MAIN(tst_ListPicker)
#include "tst_ListPicker.moc"
