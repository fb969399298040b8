#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/db/StatementLines.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace db {
class Query;
}

// The search bar of the pick-list family ("Panel1"): the column box, the operator box, the
// search text and the case option, turned into one condition line behind the statement's WHERE
// marker with the typed text bound as a value, never joined into the statement.
//
// The members of the family differ in the operator order, where their search button sits, how
// far the search box's Enter reaches; each describes itself with an Options record.
class SearchBar : public QWidget
{
    Q_OBJECT

public:
    enum class OperatorOrder {
        BeginsWithFirst, // "Iniciado", "Finalizado", "Contendo", then the plain operators
        ContainsFirst    // "Contendo", "Iniciado", "Finalizado", then the plain operators
    };
    // Who takes Enter for the bar's menu entry: only the search box, or every control on it.
    enum class EnterReach { SearchBox, WholeBar };

    struct Options
    {
        OperatorOrder operatorOrder = OperatorOrder::BeginsWithFirst;
        EnterReach enterReach = EnterReach::SearchBox;
        bool ownSearchButton = false; // "B_Pesquisa" at the end of the bar
        QString searchEntryCaption = QStringLiteral("Localizar");
    };

    static constexpr char parameterName[] = "PALAVRA_PESQUISA";

    explicit SearchBar(const Options &options, QWidget *parent = nullptr);
    Q_DISABLE_COPY(SearchBar)

    static QStringList operatorCaptions(OperatorOrder order);

    // The column names offered, with `defaultField` (1-based) preselected; out of range selects
    // nothing. `hidden` names are left out; a preselected hidden name selects nothing.
    void setColumns(const QStringList &names, int defaultField, const QStringList &hidden = {});
    // Preselects operator `defaultOperator` (1-based in this bar's order); out of range, none.
    void selectOperator(int defaultOperator);

    db::LetterCase letterCase() const;
    // The comparison for an operator caption and a search term, bound to this bar's parameter.
    db::Predicate predicate(const QString &operatorCaption, const QString &term) const;
    // Puts the bar's condition behind the statement's WHERE marker and binds the typed text.
    // The statement keeps the new condition even when it later fails to open.
    void applyTo(db::Query &query) const;

    QComboBox *columnBox() const { return m_columns; }
    QComboBox *operatorBox() const { return m_operators; }
    QLineEdit *searchBox() const { return m_text; }
    QToolButton *searchButton() const { return m_searchButton; } // null without its own
    QAction *searchEntry() const { return m_searchEntry; }       // Enter's menu entry
    // Room under the boxes for a dialog's own controls.
    QVBoxLayout *bottomLayout() const { return m_layout; }

Q_SIGNALS:
    // The search button was clicked.
    void searchClicked();

private:
    Options m_options;
    QComboBox *m_columns = nullptr;
    QComboBox *m_operators = nullptr;
    QLineEdit *m_text = nullptr;
    QRadioButton *m_upper = nullptr;
    QRadioButton *m_lower = nullptr;
    QRadioButton *m_asTyped = nullptr;
    QToolButton *m_searchButton = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_searchEntry = nullptr;
    QVBoxLayout *m_layout = nullptr;
};
