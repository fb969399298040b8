#pragma once

#include <QString>
#include <QStringList>

namespace db {

// Statements that the pick-list dialogs and consultation grids rewrite at run time carry two
// comment lines as markers: the search condition lives right behind the WHERE marker, the
// ordering right behind the ORDER BY marker, which always comes last. These functions are the
// one place where those edits are made; they work on the statement's lines and run nothing.

QString whereMarker();   // "/* Clausula WHERE */"
QString orderByMarker(); // "/* Clausula ORDER BY */"

// Index of the last line that holds `marker` anywhere in it; -1 when no line does.
int lastLineHolding(const QStringList &lines, const QString &marker);

// A program-given name (a column, never user text) as a quoted identifier: between double
// quotes, a double quote inside it doubled. Quoting keeps the name's exact spelling.
QString quoteIdentifier(const QString &name);

// "ORDER BY " and the quoted name.
QString orderByLine(const QString &fieldName);

// The statement a pick list runs around the caller's select: the select as one line inside
// "SELECT * FROM (" ... ") T", then the two markers, then, for a non-empty `orderField`, the
// ordering line on its trimmed name. The derived table needs its alias on PostgreSQL.
QStringList pickListStatement(const QString &innerSql, const QString &orderField = {});

// Re-sorting: everything from the last ORDER BY marker to the end goes, then the marker and
// the ordering line on `fieldName` follow. A statement without markers gains both markers
// first, so a later search finds its place. The search condition is left as it was.
QStringList withOrdering(const QStringList &lines, const QString &fieldName);

// Searching: the lines from the last WHERE marker up to the last ORDER BY marker (the marker
// and the previous condition) are replaced by the marker and `conditionLine`. The ordering is
// left as it was. Without a WHERE marker, the marker and the condition go in front of the
// ORDER BY marker, or at the end when there is none either.
QStringList withCondition(const QStringList &lines, const QString &conditionLine);

// How the search bar's case option treats the column and the typed text.
enum class LetterCase {
    Upper,  // both sides in capitals: case does not matter
    Lower,  // both sides in small letters: case does not matter
    AsTyped // the column as stored, the text as typed
};

// The search bar's comparison operators, in the order the operator box lists them.
QStringList searchOperators();

// The comparison for one search term, as the operator box offers it: the text to put after
// the column expression, naming the parameter, and the value to bind to that parameter.
struct Predicate
{
    QString comparison; // e.g. "LIKE :PALAVRA_PESQUISA ESCAPE '!'"
    QString value;      // e.g. "%BOV%"
};

// The term is trimmed of leading and trailing blanks and control characters and otherwise kept
// whole; '%' and '_' inside it keep their wildcard meaning under LIKE, every other character,
// a backslash too, stands for itself on both servers. Throws
// std::invalid_argument for an operator the search bar does not offer.
Predicate searchPredicate(const QString &operatorCaption, const QString &term,
                          const QString &parameterName);

// The typed text as the case option compares it.
QString foldSearchText(const QString &text, LetterCase letterCase);

// The column side of the comparison. The LIKE operators and the case options compare text, so
// the column is read as text there (a numeric column can then be searched for digits it
// contains); "As typed" with a plain operator compares the column in its own type.
QString searchColumnExpression(const QString &fieldName, LetterCase letterCase,
                               const QString &operatorCaption);

// The whole condition line ("WHERE " ...) and the value for its one parameter. The typed text
// reaches the database only as that value.
struct SearchCondition
{
    QString line;
    QString parameterName;
    QString value;
};
SearchCondition searchCondition(const QString &fieldName, LetterCase letterCase,
                                const QString &operatorCaption, const QString &text,
                                const QString &parameterName = QStringLiteral("PALAVRA_PESQUISA"));

} // namespace db
