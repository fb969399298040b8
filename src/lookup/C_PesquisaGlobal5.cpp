#include "lookup/C_PesquisaGlobal5.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/QueryTableModel.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/SilentAbort.h"

namespace {

// The hourglass for the length of a database round trip; it goes back also when the trip
// fails on the way.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    Q_DISABLE_COPY(WaitCursor)

    void restore()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
        m_active = false;
    }

private:
    bool m_active = true;
};

// Nothing of a pick list's query stays open between uses, also when showing it failed.
class CloseAtEnd
{
public:
    explicit CloseAtEnd(db::Query *query) : m_query(query) {}
    ~CloseAtEnd() { m_query->close(); }
    Q_DISABLE_COPY(CloseAtEnd)

private:
    db::Query *m_query;
};

bool isRowIdName(const QString &name)
{
    return name.toUpper() == QLatin1String("ROWID");
}

QToolButton *toolBarButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setAutoRaise(true);
    button->setMinimumSize(65, 26);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

QAction *menuEntry(QMenu *menu, const char *name, const QString &text, const QString &key)
{
    // The key is only shown in the entry: the form dispatches the keys itself, so that the
    // search box's Enter and the form's Enter never compete as shortcuts.
    auto *action = menu->addAction(text + QLatin1Char('\t') + key);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    buildControls();
    connectHandlers();
    resize(540, 438);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5()
{
    if (F_PesquisaGlobal5 == this)
        F_PesquisaGlobal5 = nullptr;
}

void TF_PesquisaGlobal5::buildControls()
{
    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    B_OK = toolBarButton(Panel_ToolBar, "B_OK", QStringLiteral("&OK"));
    B_Cancela = toolBarButton(Panel_ToolBar, "B_Cancela", QStringLiteral("&Cancela"));
    auto *divider = new QFrame(Panel_ToolBar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    B_Localiza = toolBarButton(Panel_ToolBar, "B_Localiza", QStringLiteral("&Localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    auto *toolBarLayout = new QHBoxLayout(Panel_ToolBar);
    toolBarLayout->setContentsMargins(1, 5, 1, 3);
    toolBarLayout->setSpacing(1);
    toolBarLayout->addWidget(B_OK);
    toolBarLayout->addWidget(B_Cancela);
    toolBarLayout->addWidget(divider);
    toolBarLayout->addWidget(B_Localiza);
    toolBarLayout->addStretch();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(db::searchOperators());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    auto *searchLayout = new QVBoxLayout(Panel1);
    searchLayout->setContentsMargins(4, 4, 4, 4);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(ComboBox1, 2);
    boxes->addWidget(ComboBox2, 1);
    boxes->addWidget(Word_Search, 3);
    auto *radios = new QHBoxLayout;
    radios->addWidget(RadioMaiuscula);
    radios->addWidget(RadioMinuscula);
    radios->addWidget(RadioIdentico);
    radios->addStretch();
    searchLayout->addLayout(boxes);
    searchLayout->addLayout(radios);

    Query = new db::Query(db::DataBaseAlias, this);
    Query->setObjectName(QStringLiteral("Query"));
    // Before the grid's model, so the model already sees the hidden ROWID column.
    connect(Query, &db::Query::afterOpen, this,
            ui::guarded(this, [this] { QueryAfterOpen(); }));
    DataSource1 = new db::QueryTableModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setSortingEnabled(false);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QFont bold = DBGrid1->horizontalHeader()->font();
    bold.setBold(true);
    DBGrid1->horizontalHeader()->setFont(bold);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menuEntry(PopupMenu1, "Pesquisar1", QStringLiteral("&Localizar"),
                           QStringLiteral("F3"));
    PopupMenu1->addSeparator();
    OK1 = menuEntry(PopupMenu1, "OK1", QStringLiteral("OK"), QStringLiteral("Enter"));
    Cancela1 = menuEntry(PopupMenu1, "Cancela1", QStringLiteral("Cancela"),
                         QStringLiteral("Esc"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = menuEntry(PopupMenu2, "Localizar1", QStringLiteral("Localizar"),
                           QStringLiteral("Enter"));
}

void TF_PesquisaGlobal5::connectHandlers()
{
    connect(B_OK, &QToolButton::clicked, this, ui::guarded(this, [this] { B_OKClick(); }));
    connect(B_Cancela, &QToolButton::clicked, this,
            ui::guarded(this, [this] { B_CancelaClick(); }));
    connect(B_Localiza, &QToolButton::clicked, this,
            ui::guarded(this, [this] { B_LocalizaClick(); }));
    connect(DBGrid1, &QTableView::doubleClicked, this,
            ui::guarded(this, [this] { DBGrid1DblClick(); }));
    connect(OK1, &QAction::triggered, this, ui::guarded(this, [this] { OK1Click(); }));
    connect(Cancela1, &QAction::triggered, this,
            ui::guarded(this, [this] { Cancela1Click(); }));
    connect(Pesquisar1, &QAction::triggered, this,
            ui::guarded(this, [this] { Pesquisar1Click(); }));
    connect(Localizar1, &QAction::triggered, this,
            ui::guarded(this, [this] { Localizar1Click(); }));
    connect(Word_Search, &QLineEdit::textChanged, this,
            ui::guarded(this, [this](const QString &text) { Word_SearchChange(text); }));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            ui::guarded(this, [this](int section) { DBGrid1TitleClick(section); }));
    // The grid's current row is the query's current row.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            ui::guarded(this, [this](const QModelIndex &current) {
                if (current.isValid())
                    DataSource1->setCurrentRow(current.row());
            }));

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at));
    });
    Word_Search->installEventFilter(this);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu2->popup(Word_Search->mapToGlobal(at)); });
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString &OrderField)
{
    Query->close();
    CloseAtEnd closeAtEnd(Query);
    Query->setSql(db::pickListStatement(SQL, OrderField));
    openQuery();
    DBGrid1->resizeColumnsToContents();

    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        const QStringList names = Query->fieldNames();
        ComboBox1->addItems(names);
        int rowIdAt = -1;
        for (int i = 0; i < names.size(); ++i) {
            if (isRowIdName(names.at(i)))
                rowIdAt = i;
        }
        const int wanted = DefaultField - 1;
        ComboBox1->setCurrentIndex(wanted >= 0 && wanted < names.size() ? wanted : -1);
        if (rowIdAt >= 0) {
            // The row identifier is for the statement's own use and is never searched.
            const bool rowIdWasChosen = ComboBox1->currentIndex() == rowIdAt;
            ComboBox1->removeItem(rowIdAt);
            if (rowIdWasChosen)
                ComboBox1->setCurrentIndex(-1);
        }
        const int wantedOperator = DefaultOperator - 1;
        ComboBox2->setCurrentIndex(
            wantedOperator >= 0 && wantedOperator < ComboBox2->count() ? wantedOperator : -1);
        m_tag = 1;
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        m_tag = 0;
    }

    QVariant result;
    if (exec() == QDialog::Accepted)
        result = Query->field(ResultField - 1).value();
    return result;
}

db::Predicate TF_PesquisaGlobal5::Predicado(const QString &operador, const QString &valor) const
{
    return db::searchPredicate(operador, valor, QStringLiteral("PALAVRA_PESQUISA"));
}

void TF_PesquisaGlobal5::openQuery()
{
    Query->open();
    if (Query->isEmpty())
        return;
    const QModelIndex first = DataSource1->index(0, 0);
    if (first.isValid())
        DBGrid1->setCurrentIndex(first);
    Query->first();
}

db::LetterCase TF_PesquisaGlobal5::letterCase() const
{
    if (RadioMaiuscula->isChecked())
        return db::LetterCase::Upper;
    if (RadioMinuscula->isChecked())
        return db::LetterCase::Lower;
    return db::LetterCase::AsTyped;
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ui::handleEvent(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal5::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ui::handleEvent(this, [this] { OK1Click(); });
        event->accept();
        return;
    case Qt::Key_Escape:
        ui::handleEvent(this, [this] { Cancela1Click(); });
        event->accept();
        return;
    case Qt::Key_F3:
        if (Pesquisar1->isEnabled())
            ui::handleEvent(this, [this] { Pesquisar1Click(); });
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TF_PesquisaGlobal5::eventFilter(QObject *watched, QEvent *event)
{
    // The search box's own menu takes its Enter before the form sees it.
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::handleEvent(this, [this] { Localizar1Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaGlobal5::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal5::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal5::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal5::OK1Click()
{
    B_OKClick();
}

void TF_PesquisaGlobal5::Cancela1Click()
{
    B_CancelaClick();
}

void TF_PesquisaGlobal5::Pesquisar1Click()
{
    B_LocalizaClick();
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    WaitCursor cursor;
    const db::SearchCondition condition = db::searchCondition(
        ComboBox1->currentText(), letterCase(), ComboBox2->currentText(), Word_Search->text());
    // The condition line stays in the statement even when the reopening fails: the next search
    // replaces it.
    Query->setSql(db::withCondition(Query->sql(), condition.line));
    Query->paramByName(condition.parameterName).setAsString(condition.value);
    openQuery();
    cursor.restore();

    if (Query->isEmpty())
        return;
    if (Query->recordCount() == 1) {
        B_OKClick();
        return;
    }
    // Several rows: the user chooses. Whatever started the search ends here too, so Enter in
    // the search box leaves the focus where it was.
    ui::abortSilently();
}

void TF_PesquisaGlobal5::Localizar1Click()
{
    B_LocalizaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchChange(const QString &text)
{
    B_Localiza->setEnabled(!text.isEmpty());
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    const int field = DataSource1->fieldIndex(column);
    if (field < 0)
        return;
    const QString fieldName = Query->field(field).fieldName();
    WaitCursor cursor;
    Query->setSql(db::withOrdering(Query->sql(), fieldName));
    openQuery();
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    for (int i = 0; i < Query->fieldCount(); ++i) {
        const db::Field field = Query->field(i);
        if (isRowIdName(field.fieldName()))
            field.setVisible(false);
    }
}

void TF_PesquisaGlobal5::FormShow()
{
    if (m_tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}
