#pragma once

namespace db {

// The one-to-one case mapping of the Unicode character database (UnicodeData's simple upper and
// lower case), letter by letter: every text keeps its length when folded, so "ß" stays "ß" and
// a LIKE wildcard "_" still stands for one letter. The search text on the client, the embedded
// server's PCP_UPPER and PCP_LOWER and the PostgreSQL ones (C.UTF-8 case rules, whatever the
// database's locale) all fold with it, so a search finds the same rows on every server.
char32_t upperCaseLetter(char32_t c);
char32_t lowerCaseLetter(char32_t c);

} // namespace db
