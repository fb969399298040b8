#pragma once

#include <QStringView>

namespace db {

// Cuts a statement's text into the pieces that decide where its ":name" parameter markers are:
// quoted literals and names ('...', "...", a doubled quote inside), comments (-- to the end of
// the line, /* ... */), casts ("::"), markers, and the ordinary text between them. A colon that
// starts no marker (":=", a lone colon) is ordinary text. The pieces, put together, are the
// text again.
class StatementLexer
{
public:
    enum class Kind { Text, Quoted, Comment, Cast, Marker, End };

    struct Token
    {
        Kind kind = Kind::End;
        QStringView text; // the piece as written; a marker's includes its colon
        // A marker's name, without the colon.
        QStringView name() const { return kind == Kind::Marker ? text.mid(1) : QStringView(); }
    };

    explicit StatementLexer(QStringView text)
        : m_text(text)
    {}

    // The next piece; End once the text is used up.
    Token next();

    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

private:
    bool startsPiece(qsizetype at) const;
    bool at(qsizetype position, QChar c) const;
    qsizetype quotedEnd(qsizetype start) const;
    qsizetype commentEnd(qsizetype start) const;
    qsizetype markerEnd(qsizetype start) const;
    Token take(Kind kind, qsizetype end);

    QStringView m_text;
    qsizetype m_position = 0;
};

} // namespace db
