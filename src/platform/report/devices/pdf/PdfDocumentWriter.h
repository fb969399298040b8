#pragma once

#include <QPageRanges>

class QIODevice;

namespace report {

struct Document;

namespace pdf {

// Writes a laid-out document as PDF straight from its page items: each text becomes one glyph
// string with the font's own advances, instead of a positioned glyph at a time as a painter
// would send it. That keeps pages small and quick to write. It knows the TrueType faces,
// opaque colours and pictures that reports use; anything else it leaves to the caller.
class PdfDocumentWriter
{
public:
    enum class Outcome {
        Written,
        Unsupported, // something on the pages needs a painter; the device holds a partial file
        Failed,      // the device refused the bytes
    };

    static Outcome write(const Document &document, const QPageRanges &pages, QIODevice &device);
};

} // namespace pdf
} // namespace report
