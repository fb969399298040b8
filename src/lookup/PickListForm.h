#pragma once

#include <QDialog>
#include <QString>

class QAbstractItemModel;
class QAction;
class QEventLoop;
class QMenu;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace db {
class Query;
}
namespace ui {
class FormToolBar;
}

// The frame that every pick list of the family shares: the white tool bar with OK and Cancel,
// the read-only grid over the dialog's query on "Data_Base", the grid's menu and the keys of
// the whole form (Enter confirms, Esc cancels, F3 searches while the menu's search entry is
// on). The members add their search controls between the tool bar and the grid.
//
// The grid's current row is the query's current row, whatever model shows the query.
class PickListForm : public QDialog
{
    Q_OBJECT

public:
    ~PickListForm() override;
    Q_DISABLE_COPY(PickListForm)

    // A menu entry whose key is only shown: the form dispatches the keys itself, so that the
    // search box's Enter and the form's Enter never compete as shortcuts.
    static QAction *menuEntry(QMenu *menu, const char *name, const QString &text,
                              const QString &key);

    struct Options
    {
        const char *gridName = "DBGrid1";
        QString searchEntryCaption = QStringLiteral("&Localizar"); // "Pesquisar1"'s text
    };

    // The hourglass for the length of a database round trip; it goes back also when the trip
    // fails on the way.
    class WaitCursor
    {
    public:
        WaitCursor();
        ~WaitCursor();
        Q_DISABLE_COPY(WaitCursor)
        void restore();

    private:
        bool m_active = true;
    };

    // Nothing of a pick list's query stays open between uses, also when showing it failed.
    class CloseAtEnd
    {
    public:
        explicit CloseAtEnd(db::Query *query)
            : m_query(query)
        {}
        ~CloseAtEnd();
        Q_DISABLE_COPY(CloseAtEnd)

    private:
        db::Query *m_query;
    };

    // As QDialog's, except that a dialog that ends while it is being shown (its first search
    // confirming the only row) returns at once instead of waiting in a hidden loop.
    int exec() override;

protected:
    PickListForm(const QString &objectName, const Options &options, QWidget *parent);

    // Between the tool bar and the grid, in the order added.
    void addAboveGrid(QWidget *widget);
    void addBelowGrid(QWidget *widget);
    // The grid shows the query through `model`, one model row per query row.
    void setGridModel(QAbstractItemModel *model);

    // Opens the query; its first row becomes the grid's and the query's current row.
    void openQuery();

    virtual void B_OKClick();
    virtual void B_CancelaClick();
    void OK1Click();
    void Cancela1Click();
    virtual void Pesquisar1Click() = 0;
    // A double click on a grid cell; confirms unless a member says otherwise.
    virtual void gridDoubleClick();
    // A click on a grid column's title; nothing unless a member re-sorts.
    virtual void gridTitleClick(int column);
    // The form was shown by the program.
    virtual void FormShow() = 0;

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    ui::FormToolBar *Panel_ToolBar = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QTableView *m_grid = nullptr;
    db::Query *Query = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;

private:
    void showFirstRow();

    QVBoxLayout *m_layout = nullptr;
    int m_aboveGrid = 1;
    QEventLoop *m_loop = nullptr;
};
