/*
 * Decides what Enter does on a form. In a DataGrid it moves the current cell one column right,
 * wrapping to the first. A multi-line editor keeps the key. Anything else moves the focus along
 * the tab chain. navigateOnEnterKey() adapts this to a key preview by nulling the character when
 * the key is swallowed.
 */
#include "platform/ui/EnterNavigation.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "platform/ui/DataGrid.h"

namespace ui {
namespace {

bool takesTabFocus(const QWidget *form, const QWidget *widget)
{
    // The same test Qt applies to Tab: a widget that hands its focus to a proxy is passed over,
    // the proxy comes later in the chain.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy()
           && widget->isEnabled() && widget->isVisibleTo(form) && widget->window() == form;
}

void selectNextColumn(DataGrid *grid)
{
    QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    const QModelIndex root = grid->rootIndex();
    const int columns = model->columnCount(root);
    if (columns <= 0 || model->rowCount(root) <= 0)
        return;
    const QModelIndex current = grid->currentIndex();
    // With no current cell it counts from row 0, column 0, so the first Enter selects column 1.
    const int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() : 0;
    // With 3 columns, column 2 wraps to 0 on the same row.
    const int next = column < columns - 1 ? column + 1 : 0;
    grid->setCurrentIndex(model->index(row, next, root));
}

} // namespace

bool isMultiLineEdit(const QWidget *widget)
{
    return qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

bool focusNextField(QWidget *form, QWidget *focused)
{
    // A null focus, or one outside the form, starts the walk from the form itself.
    QWidget *start = focused && form->isAncestorOf(focused) ? focused : form;
    // The walk stops on returning to its start, so a form with no eligible field gives false
    // instead of looping.
    for (QWidget *widget = start->nextInFocusChain(); widget != start;
         widget = widget->nextInFocusChain()) {
        // Entries of the chain that are not inside the form are passed over.
        if (form->isAncestorOf(widget) && takesTabFocus(form, widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

bool navigateOnEnter(QWidget *form, QWidget *focused)
{
    if (auto *grid = qobject_cast<DataGrid *>(focused)) {
        selectNextColumn(grid);
        // False, so the grid still receives the Enter.
        return false;
    }
    if (isMultiLineEdit(focused))
        return false;
    // The result is ignored: Enter is swallowed even when no field takes the focus.
    focusNextField(form, focused);
    return true;
}

void navigateOnEnterKey(QWidget *form, QChar &key)
{
    if (key != QChar(u'\r'))
        return;
    QWidget *focused = QApplication::focusWidget();
    // A focused widget in another window counts as no field.
    if (focused && focused->window() != form)
        focused = nullptr;
    if (navigateOnEnter(form, focused))
        key = QChar();
}

} // namespace ui
