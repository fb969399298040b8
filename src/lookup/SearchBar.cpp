/*
 * Builds the search bar: a row with the column box, operator box and search text (plus an optional
 * search button), a row of case radio buttons, and a one-entry menu whose Enter is taken by the
 * search box alone or by every control on the bar. The bar keeps no search state of its own;
 * applyTo reads the controls at call time, writes the resulting condition line into the query's
 * statement and binds the typed text under the PALAVRA_PESQUISA parameter.
 */
#include "lookup/SearchBar.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "lookup/EnterAction.h"
#include "lookup/PickListForm.h"
#include "platform/db/Query.h"

SearchBar::SearchBar(const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("Panel1"));
    m_columns = new QComboBox(this);
    m_columns->setObjectName(QStringLiteral("ComboBox1"));
    m_operators = new QComboBox(this);
    m_operators->setObjectName(QStringLiteral("ComboBox2"));
    m_operators->addItems(operatorCaptions(options.operatorOrder));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("Word_Search"));
    m_upper = new QRadioButton(QStringLiteral("&Maiúsculas"), this);
    m_upper->setObjectName(QStringLiteral("RadioMaiuscula"));
    // The three radios share a parent and so exclude each other; upper case is the starting
    // choice.
    m_upper->setChecked(true);
    m_lower = new QRadioButton(QStringLiteral("Mi&núsculas"), this);
    m_lower->setObjectName(QStringLiteral("RadioMinuscula"));
    m_asTyped = new QRadioButton(QStringLiteral("&Idêntico"), this);
    m_asTyped->setObjectName(QStringLiteral("RadioIdentico"));

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    auto *boxes = new QHBoxLayout;
    // Spare width is shared 2:1:3 among column, operator and text.
    boxes->addWidget(m_columns, 2);
    boxes->addWidget(m_operators, 1);
    boxes->addWidget(m_text, 3);
    if (options.ownSearchButton) {
        m_searchButton = new QToolButton(this);
        m_searchButton->setObjectName(QStringLiteral("B_Pesquisa"));
        m_searchButton->setText(QStringLiteral("&Pesquisar"));
        boxes->addWidget(m_searchButton);
        connect(m_searchButton, &QToolButton::clicked, this, &SearchBar::searchClicked);
    }
    auto *radios = new QHBoxLayout;
    radios->addWidget(m_upper);
    radios->addWidget(m_lower);
    radios->addWidget(m_asTyped);
    radios->addStretch();
    m_layout->addLayout(boxes);
    m_layout->addLayout(radios);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu2"));
    m_searchEntry = PickListForm::menuEntry(m_menu, "Localizar1", options.searchEntryCaption,
                                            QStringLiteral("Enter"));

    // With SearchBox reach only the search box gets the menu, which replaces the line edit's
    // standard context menu.
    QWidget *menuOwner = options.enterReach == EnterReach::WholeBar ? static_cast<QWidget *>(this)
                                                                    : m_text;
    menuOwner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(menuOwner, &QWidget::customContextMenuRequested, this,
            [this, menuOwner](const QPoint &at) { m_menu->popup(menuOwner->mapToGlobal(at)); });
    // The search box always takes Enter; WholeBar adds every other control, and the button only
    // when it exists.
    QList<QWidget *> takers{m_text};
    if (options.enterReach == EnterReach::WholeBar) {
        takers << m_columns << m_operators << m_upper << m_lower << m_asTyped;
        if (m_searchButton)
            takers << m_searchButton;
    }
    new EnterAction(m_searchEntry, takers, this);
}

QStringList SearchBar::operatorCaptions(OperatorOrder order)
{
    QStringList captions = db::searchOperators();
    // For example Iniciado, Finalizado, Contendo, then the plain operators, becomes Contendo,
    // Iniciado, Finalizado, then the plain operators; the rest keep their order.
    if (order == OperatorOrder::ContainsFirst)
        captions.move(captions.indexOf(QLatin1StringView("Contendo")), 0);
    return captions;
}

void SearchBar::setColumns(const QStringList &names, int defaultField, const QStringList &hidden)
{
    m_columns->clear();
    m_columns->addItems(names);
    // defaultField is 1-based: with names A, B, C, a value of 2 selects B and 0 or 4 select
    // nothing.
    const int wanted = defaultField - 1;
    m_columns->setCurrentIndex(wanted >= 0 && wanted < names.size() ? wanted : -1);
    for (const QString &name : hidden) {
        const int at = m_columns->findText(name);
        // Hidden names that are not among the columns are ignored.
        if (at < 0)
            continue;
        // Removing the chosen item would make the combo box pick another, so the choice is cleared
        // instead; names A, B, C with default 2 and hidden B leave A, C with nothing selected.
        const bool wasChosen = m_columns->currentIndex() == at;
        m_columns->removeItem(at);
        if (wasChosen)
            m_columns->setCurrentIndex(-1);
    }
}

void SearchBar::selectOperator(int defaultOperator)
{
    const int wanted = defaultOperator - 1;
    // The same 1-based rule as for the columns, counted in this bar's operator order.
    m_operators->setCurrentIndex(wanted >= 0 && wanted < m_operators->count() ? wanted : -1);
}

db::LetterCase SearchBar::letterCase() const
{
    if (m_upper->isChecked())
        return db::LetterCase::Upper;
    if (m_lower->isChecked())
        return db::LetterCase::Lower;
    // Neither upper nor lower checked means the identical option.
    return db::LetterCase::AsTyped;
}

db::Predicate SearchBar::predicate(const QString &operatorCaption, const QString &term) const
{
    return db::searchPredicate(operatorCaption, term, QLatin1StringView(parameterName));
}

void SearchBar::applyTo(db::Query &query) const
{
    // Each call reads the controls' current state, so applying after the user changes a choice
    // picks up the new one.
    const db::SearchCondition condition = db::searchCondition(m_columns->currentText(),
                                                              letterCase(),
                                                              m_operators->currentText(),
                                                              m_text->text(),
                                                              QLatin1StringView(parameterName));
    // Binding comes after setSql, so the parameter set is the one named by the condition line now
    // in the statement.
    query.setSql(db::withCondition(query.sql(), condition.line));
    query.paramByName(condition.parameterName).setAsString(condition.value);
}
