/*
 * Writes a laid-out document straight to PDF, page by page, without a painter, and gives up with
 * an Unsupported outcome when an item cannot be drawn as the painter would draw it: a partly
 * transparent colour, a decorated or synthesised font, or a character that cannot be set glyph
 * after glyph. Writer reserves the catalog, page tree, shared resources and info objects up front.
 * It writes each page's content stream and page object as the page comes, embeds each font and
 * picture on first use, and only in finish() writes the fonts, the one resource dictionary every
 * page shares, the page tree, catalog and info. PdfDocumentWriter keeps the outcome of its pages,
 * and finish() must follow the last page.
 */
#include "platform/report/devices/pdf/PdfDocumentWriter.h"

#include "platform/report/devices/pdf/EmbeddedFont.h"
#include "platform/report/devices/pdf/PdfObjectWriter.h"
#include "platform/report/fill/LineBreak_p.h"
#include "platform/report/fill/TextMeasure_p.h"
#include "platform/report/pages/Document.h"

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QRawFont>

#include <deque>
#include <memory>
#include <vector>

namespace report::pdf {

namespace {

// For example, 210 mm become about 595.3 points.
constexpr double pointsPerMm = 72.0 / 25.4;
// The thinnest line a painter draws on a PDF at the engine's resolution: one dot in 1200.
constexpr double thinnestLinePt = 72.0 / 1200.0;
// Labels, units and dates repeat on every page, but a report of figures has a new text on
// nearly every line: past this many a style's texts are shaped afresh, so that a long report
// does not keep every figure it ever printed. Shaping again gives the same bytes.
constexpr qsizetype maxTextsPerStyle = 4096;

// Something on the pages this writer does not draw; the caller then uses a painter.
struct Unsupported
{};

// Returns true for a fully opaque colour and false for a fully transparent one, which callers
// skip. Any alpha in between throws, since no transparency is written.
bool opaque(QRgb colour)
{
    if (qAlpha(colour) != 0 && qAlpha(colour) != 255)
        throw Unsupported();
    return qAlpha(colour) == 255;
}

// Each channel becomes a fraction between 0 and 1; a channel of 128 becomes about 0.502.
void appendColour(QByteArray &out, QRgb colour, const char *op)
{
    appendNumber(out, qRed(colour) / 255.0);
    out += ' ';
    appendNumber(out, qGreen(colour) / 255.0);
    out += ' ';
    appendNumber(out, qBlue(colour) / 255.0);
    out += ' ';
    out += op;
    out += '\n';
}

// A text style bound to its embedded face, with the texts of that style already turned into
// glyph strings: reports repeat the same labels, dates and codes on every page.
struct StyleUse
{
    EmbeddedFont *font = nullptr;
    QByteArray resourceName;
    double sizePt = 0;
    QRgb colour = 0;
    QHash<QString, PdfText> texts;
};

class Writer
{
public:
    // The four shared objects are reserved before any page, so page objects can name the page tree
    // and resources, and finish() can fill them in last.
    Writer(const Document &document, QIODevice &device)
        : m_document(document)
        , m_objects(device)
    {
        m_catalogId = m_objects.reserve();
        m_pagesId = m_objects.reserve();
        m_resourcesId = m_objects.reserve();
        m_infoId = m_objects.reserve();
        // Standard sheets in whole points, as printers and Qt's own PDFs give them.
        const QSizeF sheet = document.paper == QPageSize::Custom && !document.paperSizeMm.isEmpty()
                                 ? document.paperSizeMm * pointsPerMm
                                 : QSizeF(QPageLayout(QPageSize(document.paper),
                                                      document.orientation, QMarginsF())
                                              .fullRectPoints()
                                              .size());
        // The height is kept so that pageY() can turn layout positions, measured down from the top
        // in millimetres, into PDF positions measured up from the bottom.
        m_pageHeightPt = sheet.height();
        // For example, an A4 portrait sheet gives "[0 0 595 842]".
        m_mediaBox = "[0 0 ";
        appendNumber(m_mediaBox, sheet.width());
        m_mediaBox += ' ';
        appendNumber(m_mediaBox, sheet.height());
        m_mediaBox += ']';
    }

    void writePage(const Page &page);
    bool finish();
    bool failed() const { return m_objects.failed(); }
    int pageCount() const { return int(m_pageIds.size()); }

private:
    StyleUse &style(int index);
    int image(int index);

    const PdfText &shaped(StyleUse &use, const QString &text);

    void writeText(const PageItem &item);
    void writeLine(const PageItem &item);
    void writeRect(const PageItem &item);
    void writeImage(const PageItem &item);

    void beginText();
    void endText();
    void setFill(QRgb colour);
    void setStroke(QRgb colour, double width);
    // The values, each followed by a space.
    void appendNumbers(std::initializer_list<double> values);

    double pageX(double mm) const { return mm * pointsPerMm; }
    // On an 842-point sheet, 10 mm from the top is 842 - 28.35 = 813.65.
    double pageY(double mm) const { return m_pageHeightPt - mm * pointsPerMm; }

    const Document &m_document;
    PdfObjectWriter m_objects;
    int m_catalogId = 0;
    int m_pagesId = 0;
    int m_resourcesId = 0;
    int m_infoId = 0;
    std::vector<int> m_pageIds;
    // By style index; font null until first used. A document being laid out gains styles
    // (texts set smaller to fit) while its first pages are written: a deque keeps the styles
    // already in use where they are as it grows.
    std::deque<StyleUse> m_styles;
    std::vector<std::unique_ptr<EmbeddedFont>> m_fonts;
    QHash<QString, EmbeddedFont *> m_fontsByFace;
    std::vector<int> m_images; // by picture index: object number, 0 until first drawn
    double m_pageHeightPt = 0;
    QByteArray m_mediaBox;

    // The page being written: its content stream and graphics state.
    QByteArray m_content;
    bool m_inText = false;
    const StyleUse *m_textStyle = nullptr;
    bool m_fillSet = false;
    QRgb m_fill = 0;
    bool m_strokeSet = false;
    QRgb m_stroke = 0;
    // A width of -1 differs from any width passed in, so the first stroke on a page always writes
    // its width.
    double m_lineWidth = -1;
};

StyleUse &Writer::style(int index)
{
    // The table grows only up to the document's style count, which may have grown since the last
    // page. An index beyond both makes at() throw instead of growing.
    if (index >= 0 && size_t(index) >= m_styles.size() && index < m_document.styles.size())
        m_styles.resize(size_t(index) + 1);
    StyleUse &use = m_styles.at(index);
    if (use.font)
        return use;
    const TextStyle &textStyle = m_document.styles.at(index);
    const QFont &font = textStyle.font;
    // Every decoration or spacing rule listed here would change how the text looks, and a glyph
    // string cannot carry it.
    if (font.pointSizeF() <= 0 || font.underline() || font.strikeOut() || font.overline()
        || font.letterSpacing() != 0 || font.wordSpacing() != 0
        || (font.stretch() != 0 && font.stretch() != QFont::Unstretched)
        || font.capitalization() != QFont::MixedCase)
        throw Unsupported();
    const QRawFont face = QRawFont::fromFont(font);
    // A face Qt would embolden or slant itself is not the face we would embed.
    if (!face.isValid() || (font.bold() && face.weight() < QFont::DemiBold)
        || (font.style() != QFont::StyleNormal && face.style() == QFont::StyleNormal))
        throw Unsupported();
    // The key holds only the face, so styles that differ in size or colour share one embedded font
    // and one subset.
    const QString key = face.familyName() + QLatin1Char('\n') + face.styleName();
    EmbeddedFont *embedded = m_fontsByFace.value(key);
    if (!embedded) {
        std::optional<TrueTypeFont> program = TrueTypeFont::read(face);
        if (!program)
            throw Unsupported();
        m_fonts.push_back(
            std::make_unique<EmbeddedFont>(face, std::move(*program), m_objects.reserve()));
        embedded = m_fonts.back().get();
        m_fontsByFace.insert(key, embedded);
    }
    use.font = embedded;
    // The resource name comes from the font's object number, for example "/F12"; finish() lists
    // the fonts under the same names.
    use.resourceName = "/F" + QByteArray::number(embedded->objectId());
    use.sizePt = font.pointSizeF();
    use.colour = textStyle.colour.rgba();
    return use;
}

// The object number is stored before the streams are written, so every later use of the picture
// finds it and the picture is embedded only once.
int Writer::image(int index)
{
    if (index >= 0 && size_t(index) >= m_images.size() && index < m_document.images.size())
        m_images.resize(size_t(index) + 1, 0);
    int &id = m_images.at(index);
    if (id != 0)
        return id;
    id = m_objects.reserve();
    const QImage picture = m_document.images.at(index).convertToFormat(QImage::Format_RGBA8888);
    const int width = picture.width();
    const int height = picture.height();
    QByteArray colours;
    QByteArray alpha;
    colours.reserve(qsizetype(width) * height * 3);
    alpha.reserve(qsizetype(width) * height);
    bool translucent = false;
    // The RGBA pixels are split into an RGB sample stream and a separate alpha stream.
    for (int y = 0; y < height; ++y) {
        const uchar *pixel = picture.constScanLine(y);
        for (int x = 0; x < width; ++x, pixel += 4) {
            colours.append(reinterpret_cast<const char *>(pixel), 3);
            alpha.append(char(pixel[3]));
            translucent = translucent || pixel[3] != 255;
        }
    }
    const QByteArray size = "/Width " + QByteArray::number(width) + " /Height "
                            + QByteArray::number(height) + " /BitsPerComponent 8";
    QByteArray entries = "/Type /XObject /Subtype /Image " + size
                         + " /ColorSpace /DeviceRGB /Interpolate true";
    // A soft mask is written only when some pixel is not fully opaque; otherwise the alpha samples
    // are dropped.
    if (translucent) {
        const int maskId = m_objects.reserve();
        m_objects.writeStream(maskId, alpha,
                              "/Type /XObject /Subtype /Image " + size
                                  + " /ColorSpace /DeviceGray /Interpolate true");
        entries += " /SMask " + QByteArray::number(maskId) + " 0 R";
    }
    m_objects.writeStream(id, colours, entries);
    return id;
}

void Writer::beginText()
{
    if (m_inText)
        return;
    m_content += "BT\n";
    m_inText = true;
    // Clearing the style makes the next writeText() emit Tf, since the font last set belongs to an
    // earlier text object.
    m_textStyle = nullptr; // a text object starts without a font
}

void Writer::endText()
{
    if (!m_inText)
        return;
    m_content += "ET\n";
    m_inText = false;
}

void Writer::setFill(QRgb colour)
{
    // Redundant colour operators are left out; writePage() clears m_fillSet, so each page sets its
    // first colour again.
    if (m_fillSet && m_fill == colour)
        return;
    appendColour(m_content, colour, "rg");
    m_fill = colour;
    m_fillSet = true;
}

void Writer::setStroke(QRgb colour, double width)
{
    if (!m_strokeSet || m_stroke != colour) {
        appendColour(m_content, colour, "RG");
        m_stroke = colour;
        m_strokeSet = true;
    }
    // The width is compared exactly, so the clamped widths from writeLine() and writeRect() repeat
    // without writing w again.
    if (width != m_lineWidth) {
        appendNumber(m_content, width);
        m_content += " w\n";
        m_lineWidth = width;
    }
}

const PdfText &Writer::shaped(StyleUse &use, const QString &text)
{
    // The cache is keyed by the text as given, so a repeated label is shaped only once per style.
    auto found = use.texts.constFind(text);
    if (found != use.texts.cend())
        return found.value();
    std::optional<PdfText> result = use.font->shape(asOneLine(text));
    if (!result)
        throw Unsupported();
    // Once the cap is reached the whole cache is emptied before the insert, and references
    // returned by earlier calls are then no longer valid.
    if (use.texts.size() >= maxTextsPerStyle)
        use.texts.clear();
    return use.texts.insert(text, std::move(*result)).value();
}

void Writer::writeText(const PageItem &item)
{
    if (item.text.isEmpty())
        return;
    StyleUse &use = style(item.index);
    // A fully transparent text is dropped without shaping it or setting its font.
    if (!opaque(use.colour))
        return;
    const PdfText &text = shaped(use, item.text);
    const double width = text.widthEm * use.sizePt;
    const double boxWidth = item.rect.width() * pointsPerMm;
    double x = pageX(item.rect.left());
    // For example, a 50 mm box is about 141.7 points wide; a 100-point text moves right by 41.7
    // when aligned right, or by 20.9 when centred.
    if (item.alignment & Qt::AlignRight)
        x += boxWidth - width;
    else if (item.alignment & Qt::AlignHCenter)
        x += (boxWidth - width) / 2;
    // The text hangs from the top of its box, lowered when set smaller to keep its baseline.
    const double baseline = pageY(item.rect.top() + item.dropMm)
                            - use.font->ascentEm() * use.sizePt;
    beginText();
    // Tf is written only when the face or size changes. Styles that differ only in colour share it
    // and change just the fill.
    if (m_textStyle == nullptr || m_textStyle->font != use.font
        || m_textStyle->sizePt != use.sizePt) {
        m_content += use.resourceName + ' ';
        appendNumber(m_content, use.sizePt);
        m_content += " Tf\n";
    }
    m_textStyle = &use;
    setFill(use.colour);
    // Each text sets an absolute text matrix, so one item's position never depends on the items
    // before it.
    appendNumbers({1, 0, 0, 1, x, baseline});
    m_content += "Tm " + text.showOperator + '\n';
}

void Writer::writeLine(const PageItem &item)
{
    // Path operators may not appear inside a text object, so any open BT is closed first.
    endText();
    if (!opaque(item.colour))
        return;
    // The pen is widened to at least the thinnest line, so a pen of width 0 draws a line about
    // 0.06 points wide.
    setStroke(item.colour, std::max(thinnestLinePt, double(item.penWidth)));
    appendNumbers({pageX(item.from().x()), pageY(item.from().y())});
    m_content += "m ";
    appendNumbers({pageX(item.to().x()), pageY(item.to().y())});
    m_content += "l S\n";
}

void Writer::writeRect(const PageItem &item)
{
    endText();
    const bool filled = opaque(item.colour);
    // The pen colour is checked only when there is a pen, so a partly transparent colour on a
    // zero-width border does not stop the writer.
    const bool bordered = item.penWidth > 0 && opaque(item.penColour);
    const auto box = [&] {
        // The re operator takes the lower-left corner, which is the rectangle's bottom in layout
        // coordinates.
        appendNumbers({pageX(item.rect.left()), pageY(item.rect.bottom()),
                       item.rect.width() * pointsPerMm, item.rect.height() * pointsPerMm});
        m_content += "re ";
    };
    // The fill is painted before the border, so the border stays on top of it.
    if (filled) {
        setFill(item.colour);
        box();
        m_content += "f\n";
    }
    if (bordered) {
        setStroke(item.penColour, std::max(thinnestLinePt, double(item.penWidth)));
        box();
        m_content += "S\n";
    }
}

void Writer::writeImage(const PageItem &item)
{
    endText();
    const int id = image(item.index);
    m_content += "q ";
    // The image is drawn into a unit square, so this matrix stretches it to the item's box; q and
    // Q keep that scaling from reaching later items.
    appendNumbers({item.rect.width() * pointsPerMm, 0, 0, item.rect.height() * pointsPerMm,
                   pageX(item.rect.left()), pageY(item.rect.bottom())});
    m_content += "cm /Im" + QByteArray::number(id) + " Do Q\n";
}

void Writer::appendNumbers(std::initializer_list<double> values)
{
    for (const double value : values) {
        appendNumber(m_content, value);
        m_content += ' ';
    }
}

void Writer::writePage(const Page &page)
{
    // Each content stream starts in the default graphics state, so nothing set on an earlier page
    // is taken as already set.
    m_inText = false;
    m_textStyle = nullptr;
    m_fillSet = m_strokeSet = false;
    m_lineWidth = -1;

    m_content.clear();
    m_content.reserve(16 * 1024);
    m_content += "0 J 0 j\n"; // flat ends and mitred corners, as the painter draws
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text:
            writeText(item);
            break;
        case PageItem::Kind::Line:
            writeLine(item);
            break;
        case PageItem::Kind::Rect:
            writeRect(item);
            break;
        case PageItem::Kind::Image:
            writeImage(item);
            break;
        }
    }
    endText();

    // The content stream is written before the page object that refers to it. The page's number is
    // kept for the page tree's Kids array.
    const int contentId = m_objects.reserve();
    m_objects.writeStream(contentId, m_content);
    const int pageId = m_objects.reserve();
    m_objects.writeObject(pageId, "<< /Type /Page /Parent " + QByteArray::number(m_pagesId)
                                      + " 0 R /MediaBox " + m_mediaBox + " /Resources "
                                      + QByteArray::number(m_resourcesId) + " 0 R /Contents "
                                      + QByteArray::number(contentId) + " 0 R >>");
    m_pageIds.push_back(pageId);
}

bool Writer::finish()
{
    // Fonts are written only here, once every page has marked the glyphs it uses; pictures were
    // already written by image() and are only named.
    QByteArray fonts;
    for (const auto &font : m_fonts) {
        font->writeObjects(m_objects);
        const QByteArray id = QByteArray::number(font->objectId());
        fonts += " /F" + id + ' ' + id + " 0 R";
    }
    QByteArray pictures;
    for (const int id : m_images) {
        if (id != 0)
            pictures += " /Im" + QByteArray::number(id) + ' ' + QByteArray::number(id) + " 0 R";
    }
    m_objects.writeObject(m_resourcesId, "<< /ProcSet [/PDF /Text /ImageC] /Font <<" + fonts
                                             + " >> /XObject <<" + pictures + " >> >>");

    QByteArray kids;
    for (const int id : m_pageIds)
        kids += QByteArray::number(id) + " 0 R ";
    m_objects.writeObject(m_pagesId, "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count "
                                         + QByteArray::number(qsizetype(m_pageIds.size())) + " >>");
    m_objects.writeObject(m_catalogId,
                          "<< /Type /Catalog /Pages " + QByteArray::number(m_pagesId) + " 0 R >>");
    const QString created = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    m_objects.writeObject(m_infoId, "<< /Title " + textString(m_document.title)
                                        + " /Creator (PCP050) /Producer (PCP050) /CreationDate (D:"
                                        + created.toLatin1() + ") >>");
    // The return value reports whether the object writer has failed at any point.
    return m_objects.finish(m_catalogId, m_infoId);
}

} // namespace

// Private adds nothing but Writer's constructor, giving the class in the anonymous namespace a
// name the header can hold.
class PdfDocumentWriter::Private : public Writer
{
public:
    using Writer::Writer;
};

PdfDocumentWriter::PdfDocumentWriter(const Document &document, QIODevice &device)
{
    // This runs before the Writer exists, so every face style() resolves is looked up with these
    // substitutions in place.
    TextMeasure::installFontSubstitutions();
    m_writer = std::make_unique<Private>(document, device);
}

PdfDocumentWriter::~PdfDocumentWriter() = default;

// Once a page fails or is unsupported, that outcome sticks: later pages are not written and
// finish() returns it too.
PdfDocumentWriter::Outcome PdfDocumentWriter::writePage(const Page &page)
{
    if (m_outcome != Outcome::Written)
        return m_outcome;
    try {
        m_writer->writePage(page);
        if (m_writer->failed())
            m_outcome = Outcome::Failed;
    } catch (const Unsupported &) {
        m_outcome = Outcome::Unsupported;
    }
    return m_outcome;
}

PdfDocumentWriter::Outcome PdfDocumentWriter::finish()
{
    if (m_outcome != Outcome::Written)
        return m_outcome;
    // A document with no page written counts as failed, and the closing objects are then not
    // written.
    m_outcome = m_writer->pageCount() > 0 && m_writer->finish() ? Outcome::Written
                                                                : Outcome::Failed;
    return m_outcome;
}

PdfDocumentWriter::Outcome PdfDocumentWriter::write(const Document &document,
                                                    const QPageRanges &pages, QIODevice &device)
{
    PdfDocumentWriter writer(document, device);
    for (int index = 0; index < document.pageCount(); ++index) {
        // Page ranges count from 1 and an empty range means every page; the range 2-3 writes
        // indices 1 and 2.
        if (!pages.isEmpty() && !pages.contains(index + 1))
            continue;
        if (const Outcome outcome = writer.writePage(document.page(index));
            outcome != Outcome::Written)
            return outcome;
    }
    return writer.finish();
}

} // namespace report::pdf
