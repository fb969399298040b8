/*
 * Shows a pick list over a statement the caller writes, with an optional search bar, and returns
 * one column of the row the user accepts. The constructor puts a bar above the inherited grid:
 * three mode buttons, a text box and a search button. It ties the bar's context menu and Enter
 * action to the search and shows Query in the grid through DataSource1. On show, FormShow writes
 * the :WordSearch parameter when the bar is offered, then reopens Query. Every search repeats that
 * order: write the parameter, close Query, open it. Open runs the dialog, copies every column of
 * the current record into Results on OK, and closes Query on every way out.
 */
#include "lookup/C_PesquisaGlobal.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>

#include "lookup/EnterAction.h"
#include "lookup/TitleSort.h"
#include "platform/db/Query.h"
#include "platform/db/QueryTableModel.h"
#include "platform/ui/EventGuard.h"

namespace {

// The caller's statement must name its parameter with exactly this spelling, because
// setSearchParameter looks it up by name.
constexpr char searchParameter[] = "WordSearch";

// Letters a to z only: the statement decides how the column side is folded.
QString upperAsciiLetters(const QString &text)
{
    QString upper = text;
    // Works on a copy, so the line edit keeps what was typed. Only ASCII letters change: "ção"
    // becomes "çãO", since "ç" and "ã" fall outside a to z.
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

// Each mode button is parented to the bar, so it is deleted with the bar. The object name and
// tooltip are the only settings it gets.
QRadioButton *modeButton(QWidget *parent, const char *name, const QString &text,
                         const QString &hint)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1StringView(name));
    button->setToolTip(hint);
    return button;
}

// Only the search entry's caption is set; every other frame option keeps its PickListForm::Options
// default.
PickListForm::Options frameOptions()
{
    PickListForm::Options options;
    options.searchEntryCaption = QStringLiteral("&Pesquisar");
    return options;
}

} // namespace

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : PickListForm(QStringLiteral("F_PesquisaGlobal"), frameOptions(), parent)
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *mode = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    RadioButton1 = modeButton(Panel1, "RadioButton1", QStringLiteral("Conteúdo"),
                              QStringLiteral("Considera o conteúdo do campo para executar a "
                                             "pesquisa"));
    // "Conteúdo" starts checked, so unless the user picks another mode the term is wrapped in % on
    // both sides.
    RadioButton1->setChecked(true);
    RadioButton2 = modeButton(Panel1, "RadioButton2", QStringLiteral("Iniciado por"),
                              QStringLiteral("Considera o início do campo para executar a "
                                             "pesquisa"));
    RadioButton3 = modeButton(Panel1, "RadioButton3", QStringLiteral("Finalizado por"),
                              QStringLiteral("Considera o final do campo para executar a "
                                             "pesquisa"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new QToolButton(Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setText(QStringLiteral("&Pesquisar"));
    auto *bar = new QGridLayout(Panel1);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addWidget(mode, 0, 0);
    bar->addWidget(RadioButton1, 0, 1);
    bar->addWidget(RadioButton2, 0, 2);
    bar->addWidget(RadioButton3, 0, 3);
    // The text box spans the four columns of the second row. The search button sits alone in the
    // fifth column.
    bar->addWidget(Word_Search, 1, 0, 1, 4);
    bar->addWidget(B_Pesquisa, 1, 4);
    addAboveGrid(Panel1);

    // The menu is owned by Panel1. It is captured by value and popped at the click point, mapped
    // to screen coordinates.
    auto *PopupMenu2 = new QMenu(Panel1);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Pesquisar2 = menuEntry(PopupMenu2, "Pesquisar2", QStringLiteral("&Localizar"),
                           QStringLiteral("Enter"));
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this, PopupMenu2](const QPoint &at) { PopupMenu2->popup(Panel1->mapToGlobal(at)); });
    // EnterAction is given Pesquisar2 and the bar's five widgets. That action's handler is
    // Pesquisar2Click, which searches and then moves focus to the grid.
    new EnterAction(Pesquisar2, {RadioButton1, RadioButton2, RadioButton3, Word_Search, B_Pesquisa},
                    this);

    // The grid shows the inherited Query through this model. Searches only close and reopen Query;
    // they never touch the model.
    DataSource1 = new db::QueryTableModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    setGridModel(DataSource1);

    connect(B_Pesquisa, &QToolButton::clicked, this,
            ui::guarded(this, [this] { B_PesquisaClick(); }));
    connect(Pesquisar2, &QAction::triggered, this,
            ui::guarded(this, [this] { Pesquisar2Click(); }));

    // The window starts at 426×336 and is centred on the primary screen's available area. Without
    // a primary screen it keeps the position Qt gives it.
    resize(426, 336);
    if (QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
        move(frame.topLeft());
    }
}

TF_PesquisaGlobal::~TF_PesquisaGlobal()
{
    // The global is cleared only while it still points at this instance, so destroying any other
    // instance leaves it alone.
    if (F_PesquisaGlobal == this)
        F_PesquisaGlobal = nullptr;
}

QVariant TF_PesquisaGlobal::Open()
{
    // The guard is created before exec, so Query is closed on the cancel return as well as on OK.
    CloseAtEnd closeAtEnd(Query);
    QVariant result;
    // On cancel Results is left untouched, so GetResults keeps answering from the previous
    // accepted row.
    if (exec() != QDialog::Accepted)
        return result;
    // Reads every column of Query's current record, which is the row the grid is on when the
    // dialog is accepted.
    QVariantList row;
    for (int i = 0; i < Query->fieldCount(); ++i)
        row.append(Query->field(i).value());
    Results = row;
    // ResultField is 1-based. For a three-column row, ResultField 2 returns the second column,
    // while 0 or 4 return a null variant.
    return GetResults(ResultField);
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return index >= 1 && index <= Results.size() ? Results.at(index - 1) : QVariant();
}

void TF_PesquisaGlobal::setSearchParameter()
{
    // The text is upper-cased, then trimmed. Typing " abc " gives "ABC", which becomes "%ABC%" for
    // Conteúdo, "ABC%" for Iniciado por and "%ABC" for Finalizado por. An empty box gives "%%"
    // under Conteúdo.
    const QString term = upperAsciiLetters(Word_Search->text()).trimmed();
    const QString percent = QStringLiteral("%");
    QString value = percent + term + percent;
    if (RadioButton2->isChecked())
        value = term + percent;
    else if (RadioButton3->isChecked())
        value = percent + term;
    // The value is always set as a string. How it is compared is up to the caller's statement.
    Query->paramByName(QLatin1StringView(searchParameter)).setAsString(value);
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    WaitCursor cursor;
    setSearchParameter();
    // The parameter is written before Query is closed and reopened, so the reopened statement runs
    // with the new value.
    Query->close();
    openQuery();
}

// The frame's search entry does exactly what the bar's button does.
void TF_PesquisaGlobal::Pesquisar1Click()
{
    B_PesquisaClick();
}

void TF_PesquisaGlobal::Pesquisar2Click()
{
    B_PesquisaClick();
    // Focus moves to the grid after the search, so the keyboard goes straight to the results.
    m_grid->setFocus();
}

void TF_PesquisaGlobal::gridTitleClick(int column)
{
    // Maps the clicked grid column to a query field. A column the model does not back gives a
    // negative index and the click is ignored.
    const int field = DataSource1->fieldIndex(column);
    if (field < 0)
        return;
    sortOnTitle(*Query, Query->field(field).fieldName());
}

void TF_PesquisaGlobal::FormShow()
{
    // The frame's search entry is usable only while the bar is offered.
    Pesquisar1->setEnabled(WordSearch);
    // The box is cleared on every show. So with WordSearch on, the first listing uses an empty
    // term, which is "%%" under Conteúdo.
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        setSearchParameter();
    } else {
        // Without the bar the parameter is not written here. Query opens with whatever :WordSearch
        // already holds.
        Panel1->hide();
    }
    Query->close();
    openQuery();
}
