#pragma once

#include <QPageRanges>

#include <memory>

class QIODevice;

namespace report {

struct Document;
struct Page;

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

    // Pages written one at a time, as they are laid out: `document` gives the styles and
    // pictures they refer to and may gain more between pages.
    PdfDocumentWriter(const Document &document, QIODevice &device);
    ~PdfDocumentWriter();
    Q_DISABLE_COPY(PdfDocumentWriter)

    // Written while all is well; after anything else nothing more is written and that outcome
    // stays.
    Outcome writePage(const Page &page);
    // Ends the file after the last page; Failed when no page was written.
    Outcome finish();

    static Outcome write(const Document &document, const QPageRanges &pages, QIODevice &device);

private:
    class Private;
    std::unique_ptr<Private> m_writer;
    Outcome m_outcome = Outcome::Written;
};

} // namespace pdf
} // namespace report
