#include "platform/db/CaseMapping.h"

#include <QChar>

namespace db {

// QChar leaves a letter alone when the Unicode data gives it a longer full mapping as well
// (SpecialCasing), even where a one-to-one mapping exists too. Those letters are few: the Greek
// vowels with ypogegrammeni, which take their prosgegrammeni capital, and the dotted capital I.
char32_t upperCaseLetter(char32_t c)
{
    if ((c >= 0x1f80 && c <= 0x1f87) || (c >= 0x1f90 && c <= 0x1f97)
        || (c >= 0x1fa0 && c <= 0x1fa7)) {
        return c + 8;
    }
    switch (c) {
    case 0x1fb3:
        return 0x1fbc;
    case 0x1fc3:
        return 0x1fcc;
    case 0x1ff3:
        return 0x1ffc;
    default:
        return QChar::toUpper(c);
    }
}

char32_t lowerCaseLetter(char32_t c)
{
    if (c == 0x130)
        return U'i';
    return QChar::toLower(c);
}

} // namespace db
