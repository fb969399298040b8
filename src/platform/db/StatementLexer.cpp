#include "platform/db/StatementLexer.h"

#include <QString>

namespace db {

bool StatementLexer::at(qsizetype position, QChar c) const
{
    // A position past the end answers false, so callers can peek one character ahead without
    // checking the size.
    return position < m_text.size() && m_text.at(position) == c;
}

// Whether a piece other than ordinary text starts at `position`.
bool StatementLexer::startsPiece(qsizetype position) const
{
    const QChar c = m_text.at(position);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
        return true;
    if (c == QLatin1Char('-'))
        return at(position + 1, QLatin1Char('-'));
    if (c == QLatin1Char('/'))
        return at(position + 1, QLatin1Char('*'));
    // For "x := :y", the first colon is followed by '=' and starts nothing, so the text piece is
    // "x := " and then the marker ":y" follows.
    if (c == QLatin1Char(':'))
        return position + 1 < m_text.size()
               && (m_text.at(position + 1) == QLatin1Char(':')
                   || isNameChar(m_text.at(position + 1)));
    return false;
}

// An unclosed literal runs to the end of the text.
qsizetype StatementLexer::quotedEnd(qsizetype start) const
{
    const QChar quote = m_text.at(start);
    qsizetype i = start + 1;
    while (i < m_text.size()) {
        // A doubled quote is content: in 'it''s', the quote after t is followed by another, both
        // are stepped over, and scanning goes on to the closing quote.
        if (m_text.at(i) == quote) {
            if (!at(i + 1, quote))
                return i + 1;
            ++i;
        }
        ++i;
    }
    return m_text.size();
}

// A line comment ends before its line end; an unclosed block comment runs to the end.
qsizetype StatementLexer::commentEnd(qsizetype start) const
{
    if (m_text.at(start) == QLatin1Char('-')) {
        // The line break is not part of the comment; it begins the next text piece.
        const qsizetype end = m_text.indexOf(QLatin1Char('\n'), start);
        return end < 0 ? m_text.size() : end;
    }
    const qsizetype end = m_text.indexOf(QLatin1StringView("*/"), start + 2);
    return end < 0 ? m_text.size() : end + 2;
}

qsizetype StatementLexer::markerEnd(qsizetype start) const
{
    // A marker is the colon plus the longest run of name characters; startsPiece has already
    // ensured at least one.
    qsizetype end = start + 1;
    while (end < m_text.size() && isNameChar(m_text.at(end)))
        ++end;
    return end;
}

StatementLexer::Token StatementLexer::take(Kind kind, qsizetype end)
{
    Token token{kind, m_text.mid(m_position, end - m_position)};
    m_position = end;
    return token;
}

StatementLexer::Token StatementLexer::next()
{
    if (m_position >= m_text.size())
        return {};
    // Ordinary text runs to the next position where a piece starts, checked character by
    // character.
    if (!startsPiece(m_position)) {
        qsizetype end = m_position + 1;
        while (end < m_text.size() && !startsPiece(end))
            ++end;
        return take(Kind::Text, end);
    }
    const QChar c = m_text.at(m_position);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
        return take(Kind::Quoted, quotedEnd(m_position));
    if (c == QLatin1Char('-') || c == QLatin1Char('/'))
        return take(Kind::Comment, commentEnd(m_position));
    // A colon that starts a piece is either "::", taken as a two-character cast, or a marker;
    // "::name" yields a cast followed by the text "name".
    if (at(m_position + 1, QLatin1Char(':')))
        return take(Kind::Cast, m_position + 2);
    return take(Kind::Marker, markerEnd(m_position));
}

} // namespace db
