/*
 * Tests ui::DateEdit, a dd/MM/yyyy date field that may be empty, and ui::RadioGroup, a set of
 * radio buttons read as one index. An empty date has an invalid value(), blank displayed text, and
 * a date() earlier than dayZero(). The rows show that the "day 0" row's date, 30/12/1899, is
 * shown, while any earlier or invalid date leaves the field empty. A RadioGroup starts with
 * nothing checked (-1). It emits clicked only when a user click changes the choice, never for
 * setItemIndex.
 */
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "platform/ui/DateEdit.h"
#include "platform/ui/RadioGroup.h"

// The date field that may be empty and the radio group read as one value, as the report
// screens' filters use them.
class tst_FilterWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateStartsEmpty();
    void dateValues_data();
    void dateValues();
    void dateEmptiedByDeletingItsText();
    void radioGroupFromCode();
    void radioGroupClicks();
};

void tst_FilterWidgets::dateStartsEmpty()
{
    ui::DateEdit edit;
    QVERIFY(edit.isEmpty());
    QVERIFY(!edit.value().isValid());
    QCOMPARE(edit.displayedText(), QString());
    // Empty reads as a day before day 0, so "a date after day 0" is "a date was given".
    QVERIFY(edit.date() < ui::DateEdit::dayZero());
    QCOMPARE(edit.displayFormat(), QStringLiteral("dd/MM/yyyy"));
}

void tst_FilterWidgets::dateValues_data()
{
    QTest::addColumn<QDate>("given");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a day") << QDate(2024, 2, 29) << false << QStringLiteral("29/02/2024");
    QTest::newRow("day 0") << QDate(1899, 12, 30) << false << QStringLiteral("30/12/1899");
    QTest::newRow("invalid") << QDate() << true << QString();
    QTest::newRow("before day 0") << QDate(1899, 12, 29) << true << QString();
}

void tst_FilterWidgets::dateValues()
{
    QFETCH(QDate, given);
    QFETCH(bool, empty);
    QFETCH(QString, shown);
    ui::DateEdit edit;
    // Each row first sets a real date, so an empty result proves that setValue clears a date
    // already there rather than merely leaving a new field empty.
    edit.setValue(QDate(2020, 1, 1));
    edit.setValue(given);
    QCOMPARE(edit.isEmpty(), empty);
    QCOMPARE(edit.value(), empty ? QDate() : given);
    QCOMPARE(edit.displayedText(), shown);
}

void tst_FilterWidgets::dateEmptiedByDeletingItsText()
{
    ui::DateEdit edit;
    edit.setValue(QDate(2024, 5, 1));
    // The field is shown and focused so that the key reaches it. Selecting the inner line edit's
    // whole text and pressing Delete empties the field.
    edit.show();
    edit.setFocus();
    edit.findChild<QLineEdit *>()->selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QVERIFY(edit.isEmpty());
    QCOMPARE(edit.displayedText(), QString());
}

void tst_FilterWidgets::radioGroupFromCode()
{
    ui::RadioGroup group(QString(), {QStringLiteral("Único"), QStringLiteral("Agrupado")});
    QCOMPARE(group.count(), 2);
    QCOMPARE(group.itemIndex(), -1);
    QSignalSpy clicked(&group, &ui::RadioGroup::clicked);
    group.setItemIndex(1);
    QCOMPARE(group.itemIndex(), 1);
    // An index out of range (5 of 2 items) is ignored and 1 stays checked. No change made from
    // code emits clicked.
    group.setItemIndex(5);
    QCOMPARE(group.itemIndex(), 1);
    QCOMPARE(clicked.count(), 0);
}

void tst_FilterWidgets::radioGroupClicks()
{
    ui::RadioGroup group(QString(), {QStringLiteral("Programação"), QStringLiteral("Encerramento")},
                         2);
    group.setItemIndex(0);
    group.show();
    // The spy is created after setItemIndex(0), so it counts only mouse clicks. Each clicked
    // signal carries the newly checked index.
    QSignalSpy clicked(&group, &ui::RadioGroup::clicked);
    QTest::mouseClick(group.item(1), Qt::LeftButton);
    QCOMPARE(group.itemIndex(), 1);
    // Clicking the checked item again changes nothing and says nothing.
    QTest::mouseClick(group.item(1), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 1);
    QTest::mouseClick(group.item(0), Qt::LeftButton);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(group.itemIndex(), 0);
}

QTEST_MAIN(tst_FilterWidgets)
#include "tst_FilterWidgets.moc"
