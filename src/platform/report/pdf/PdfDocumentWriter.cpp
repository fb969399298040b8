/*
 * Writes a document's pages straight into a PDF without a painter. Writer reserves object numbers
 * for the catalog, the page tree, one shared resource dictionary and the info dictionary up front,
 * then writes each page's content stream and page object as it goes, embedding a face or picture
 * the first time a page uses it. finish() writes the fonts, the resources, the page tree, the
 * catalog and the info once all pages are done, so writePage must be called for every page before
 * finish is called, once. Anything the writer cannot draw the way a painter would throws
 * Unsupported, which write() turns into Outcome::Unsupported so the caller can fall back to a
 * painter.
 */
#include "platform/report/pdf/PdfDocumentWriter.h"

#include "platform/report/Document.h"
#include "platform/report/TextMeasure_p.h"
#include "platform/report/pdf/EmbeddedFont.h"
#include "platform/report/pdf/PdfObjectWriter.h"

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QRawFont>

#include <memory>
#include <vector>

namespace report::pdf {

namespace {

// About 2.8346: a 210 mm sheet is 595.28 pt wide.
constexpr double pointsPerMm = 72.0 / 25.4;
// The thinnest line a painter draws on a PDF at the engine's resolution: one dot in 1200.
constexpr double thinnestLinePt = 72.0 / 1200.0;

// Something on the pages this writer does not draw; the caller then uses a painter.
struct Unsupported
{
};

// A fully transparent colour means "draw nothing" (false); any partial alpha cannot be matched
// here and ends the run as Unsupported.
bool opaque(QRgb colour)
{
    if (qAlpha(colour) != 0 && qAlpha(colour) != 255)
        throw Unsupported();
    return qAlpha(colour) == 255;
}

// Each channel is scaled to 0..1, so a red of 51 is written as 0.2; `op` is "rg" for fill or "RG"
// for stroke.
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
    // Keyed by the text as the item holds it, before control characters are turned into spaces.
    QHash<QString, PdfText> texts;
};

class Writer
{
public:
    Writer(const Document &document, QIODevice &device)
        : m_document(document)
        , m_objects(device)
    {
        // Reserved before any page so every page object can refer to the page tree and the
        // resources before those are written.
        m_catalogId = m_objects.reserve();
        m_pagesId = m_objects.reserve();
        m_resourcesId = m_objects.reserve();
        m_infoId = m_objects.reserve();
        // One slot per style and per picture, filled in on first use; indexes in the items refer
        // to these.
        m_styles.resize(document.styles.size());
        m_images.assign(document.images.size(), 0);
    }

    void writePage(const Page &page);
    bool finish();
    bool failed() const { return m_objects.failed(); }
    int pageCount() const { return int(m_pageIds.size()); }

private:
    StyleUse &style(int index);
    int image(int index);

    void beginText(QByteArray &content);
    void endText(QByteArray &content);
    void setFill(QByteArray &content, QRgb colour);
    void setStroke(QByteArray &content, QRgb colour, double width);

    // The PDF origin is the sheet's bottom-left corner with y rising, while layout measures down
    // from the top. On an A4 sheet (841.89 pt tall), 10 mm from the top becomes 841.89 − 28.35 =
    // 813.54.
    double pageX(double mm) const { return mm * pointsPerMm; }
    double pageY(double mm) const { return m_pageHeightPt - mm * pointsPerMm; }

    const Document &m_document;
    PdfObjectWriter m_objects;
    int m_catalogId = 0;
    int m_pagesId = 0;
    int m_resourcesId = 0;
    int m_infoId = 0;
    std::vector<int> m_pageIds;
    std::vector<StyleUse> m_styles; // by style index; font null until first used
    std::vector<std::unique_ptr<EmbeddedFont>> m_fonts;
    QHash<QString, EmbeddedFont *> m_fontsByFace;
    std::vector<int> m_images; // by picture index: object number, 0 until first drawn
    double m_pageHeightPt = 0;

    // Graphics state of the page being written.
    bool m_inText = false;
    // The style whose font and size the open text object last set; null means no Tf has been
    // written yet.
    const StyleUse *m_textStyle = nullptr;
    bool m_fillSet = false;
    QRgb m_fill = 0;
    bool m_strokeSet = false;
    QRgb m_stroke = 0;
    // -1 never matches a real width, so the first stroke of a page always writes its width.
    double m_lineWidth = -1;
};

// Binds a style to an embedded face on first use and returns the cached binding afterwards. Any
// font feature the PDF text here cannot reproduce makes the page Unsupported.
StyleUse &Writer::style(int index)
{
    StyleUse &use = m_styles.at(index);
    if (use.font)
        return use;
    const TextStyle &textStyle = m_document.styles.at(index);
    const QFont &font = textStyle.font;
    // Decorations, spacing, stretch and capital forms would all need drawing beyond a plain glyph
    // run.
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
    // Styles that resolve to the same family and style name share one embedded font, whatever
    // their size or colour.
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
    // Uses the same name that finish() lists in the resource dictionary's font entry.
    use.resourceName = "/F" + QByteArray::number(embedded->objectId());
    use.sizePt = font.pointSizeF();
    use.colour = textStyle.colour.rgba();
    return use;
}

// Writes the picture as an RGB image stream the first time it is drawn, with a grey soft mask only
// when some pixel is not fully opaque, and returns its object number.
int Writer::image(int index)
{
    int &id = m_images.at(index);
    if (id != 0)
        return id;
    // Reserved before the streams are written, so the slot is already set should the mask need a
    // number of its own next.
    id = m_objects.reserve();
    // RGBA8888 lays each pixel out as R, G, B, A bytes in that order whatever the source format,
    // so the loop can split them by position.
    const QImage picture = m_document.images.at(index).convertToFormat(QImage::Format_RGBA8888);
    const int width = picture.width();
    const int height = picture.height();
    QByteArray colours;
    QByteArray alpha;
    colours.reserve(qsizetype(width) * height * 3);
    alpha.reserve(qsizetype(width) * height);
    bool translucent = false;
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
    // A fully opaque picture gets no mask at all.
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

// Paths and pictures cannot sit inside a text object, which is why every non-text item calls
// endText first.
void Writer::beginText(QByteArray &content)
{
    if (m_inText)
        return;
    content += "BT\n";
    m_inText = true;
    m_textStyle = nullptr; // a text object starts without a font
}

void Writer::endText(QByteArray &content)
{
    if (!m_inText)
        return;
    content += "ET\n";
    m_inText = false;
}

// Skips the operator when the fill colour is already set, so a run of same-coloured texts writes
// it once.
void Writer::setFill(QByteArray &content, QRgb colour)
{
    if (m_fillSet && m_fill == colour)
        return;
    appendColour(content, colour, "rg");
    m_fill = colour;
    m_fillSet = true;
}

// Colour and width are tracked apart, so a change of one leaves the other's operator out.
void Writer::setStroke(QByteArray &content, QRgb colour, double width)
{
    if (!m_strokeSet || m_stroke != colour) {
        appendColour(content, colour, "RG");
        m_stroke = colour;
        m_strokeSet = true;
    }
    if (width != m_lineWidth) {
        appendNumber(content, width);
        content += " w\n";
        m_lineWidth = width;
    }
}

// Appends one page: a content stream built from the items in order, then a page object pointing at
// the shared resources.
void Writer::writePage(const Page &page)
{
    // Standard sheets in whole points, as printers and Qt's own PDFs give them.
    const QSizeF sheet = m_document.paper == QPageSize::Custom && !m_document.paperSizeMm.isEmpty()
                             ? m_document.paperSizeMm * pointsPerMm
                             : QSizeF(QPageLayout(QPageSize(m_document.paper),
                                                  m_document.orientation, QMarginsF())
                                          .fullRectPoints()
                                          .size());
    // Stored for pageY, which every coordinate below goes through.
    m_pageHeightPt = sheet.height();
    // Every content stream starts from the default graphics state, so nothing cached from the
    // previous page may be assumed.
    m_inText = false;
    m_textStyle = nullptr;
    m_fillSet = m_strokeSet = false;
    m_lineWidth = -1;

    QByteArray content;
    content.reserve(16 * 1024);
    content += "0 J 0 j\n"; // flat ends and mitred corners, as the painter draws
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text: {
            if (item.text.isEmpty())
                break;
            StyleUse &use = style(item.index);
            if (!opaque(use.colour))
                break;
            // Shaping happens once per distinct text per style, however many pages repeat it.
            auto found = use.texts.constFind(item.text);
            if (found == use.texts.cend()) {
                // One line, as a single-line text in a box would be: breaks count as spaces.
                QString line = item.text;
                // Any character below 0x20, a line break or tab included, becomes a space before
                // shaping.
                for (QChar &c : line) {
                    if (c.unicode() < 0x20)
                        c = QLatin1Char(' ');
                }
                std::optional<PdfText> shaped = use.font->shape(line);
                if (!shaped)
                    throw Unsupported();
                // Stored under the original text so the next lookup of the same item text finds
                // it.
                found = use.texts.insert(item.text, std::move(*shaped));
            }
            const PdfText &text = found.value();
            // The shaped width is in ems, so 0.5 em at 10 pt is 5 pt.
            const double width = text.widthEm * use.sizePt;
            const double left = pageX(item.rect.left());
            const double boxWidth = item.rect.width() * pointsPerMm;
            double x = left;
            // For a box 50 mm wide (141.73 pt) and a text 40 pt wide, right alignment puts x at
            // left + 101.73 and centring at left + 50.87.
            if (item.alignment & Qt::AlignRight)
                x = left + boxWidth - width;
            else if (item.alignment & Qt::AlignHCenter)
                x = left + (boxWidth - width) / 2;
            // The text hangs from the top of its box.
            const double baseline = pageY(item.rect.top()) - use.font->ascentEm() * use.sizePt;
            beginText(content);
            // Tf is written only when the face or size differs from the open text object's.
            if (m_textStyle == nullptr || m_textStyle->font != use.font
                || m_textStyle->sizePt != use.sizePt) {
                content += use.resourceName + ' ';
                appendNumber(content, use.sizePt);
                content += " Tf\n";
            }
            m_textStyle = &use;
            setFill(content, use.colour);
            // An absolute text matrix per item, so positions never add up from the item before.
            content += "1 0 0 1 ";
            appendNumber(content, x);
            content += ' ';
            appendNumber(content, baseline);
            content += " Tm " + text.showOperator + '\n';
            break;
        }
        case PageItem::Kind::Line: {
            endText(content);
            if (!opaque(item.colour))
                break;
            // The pen width is taken as points and raised to one dot in 1200, so even a zero-width
            // pen stays visible.
            setStroke(content, item.colour, std::max(thinnestLinePt, double(item.penWidth)));
            appendNumber(content, pageX(item.from().x()));
            content += ' ';
            appendNumber(content, pageY(item.from().y()));
            content += " m ";
            appendNumber(content, pageX(item.to().x()));
            content += ' ';
            appendNumber(content, pageY(item.to().y()));
            content += " l S\n";
            break;
        }
        // Fills and then strokes the same rectangle path; either part is left out when its colour
        // is transparent or, for the border, when the pen width is not positive.
        case PageItem::Kind::Rect: {
            endText(content);
            QByteArray box;
            appendNumber(box, pageX(item.rect.left()));
            box += ' ';
            // The re operator takes the lower-left corner, which is the box's bottom in layout
            // terms.
            appendNumber(box, pageY(item.rect.bottom()));
            box += ' ';
            appendNumber(box, item.rect.width() * pointsPerMm);
            box += ' ';
            appendNumber(box, item.rect.height() * pointsPerMm);
            box += " re ";
            if (opaque(item.colour)) {
                setFill(content, item.colour);
                content += box + "f\n";
            }
            if (item.penWidth > 0 && opaque(item.penColour)) {
                setStroke(content, item.penColour,
                          std::max(thinnestLinePt, double(item.penWidth)));
                content += box + "S\n";
            }
            break;
        }
        case PageItem::Kind::Image: {
            endText(content);
            const int id = image(item.index);
            // The cm matrix stretches the picture's unit square to the box and moves it to the
            // lower-left corner; q and Q keep that change from reaching later items.
            content += "q ";
            appendNumber(content, item.rect.width() * pointsPerMm);
            content += " 0 0 ";
            appendNumber(content, item.rect.height() * pointsPerMm);
            content += ' ';
            appendNumber(content, pageX(item.rect.left()));
            content += ' ';
            appendNumber(content, pageY(item.rect.bottom()));
            content += " cm /Im" + QByteArray::number(id) + " Do Q\n";
            break;
        }
        }
    }
    // A page ending in text leaves the text object open, so it is closed here.
    endText(content);

    // The content stream is written before the page object that refers to it.
    const int contentId = m_objects.reserve();
    m_objects.writeStream(contentId, content);
    const int pageId = m_objects.reserve();
    QByteArray mediaBox = "[0 0 ";
    appendNumber(mediaBox, sheet.width());
    mediaBox += ' ';
    appendNumber(mediaBox, m_pageHeightPt);
    mediaBox += ']';
    // Every page refers to the same resource dictionary, so it must list every font and picture
    // any page uses.
    m_objects.writeObject(pageId, "<< /Type /Page /Parent " + QByteArray::number(m_pagesId)
                                      + " 0 R /MediaBox " + mediaBox + " /Resources "
                                      + QByteArray::number(m_resourcesId) + " 0 R /Contents "
                                      + QByteArray::number(contentId) + " 0 R >>");
    m_pageIds.push_back(pageId);
}

// Writes the objects reserved in the constructor plus the embedded fonts, after every page has
// used them. Returns false when the object writer reports a failure.
bool Writer::finish()
{
    QByteArray fonts;
    // Each font writes its own objects before the dictionary that names it.
    for (const auto &font : m_fonts) {
        font->writeObjects(m_objects);
        const QByteArray id = QByteArray::number(font->objectId());
        fonts += " /F" + id + ' ' + id + " 0 R";
    }
    QByteArray pictures;
    // Pictures never drawn keep id 0 and are left out.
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
                                         + QByteArray::number(qsizetype(m_pageIds.size()))
                                         + " >>");
    m_objects.writeObject(m_catalogId,
                          "<< /Type /Catalog /Pages " + QByteArray::number(m_pagesId) + " 0 R >>");
    // Local time, in the date form the info dictionary expects after "D:".
    const QString created = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    m_objects.writeObject(m_infoId, "<< /Title " + textString(m_document.title)
                                        + " /Creator (PCP050) /Producer (PCP050) /CreationDate (D:"
                                        + created.toLatin1() + ") >>");
    // Writes the cross-reference table and trailer, naming the catalog and the info dictionary.
    return m_objects.finish(m_catalogId, m_infoId);
}

} // namespace

// Writes the pages chosen by `pages` (1-based; all when empty), stopping at the first device
// failure. Written when every step worked, Unsupported when some item cannot be drawn this way,
// Failed on a device error or when no page was selected.
PdfDocumentWriter::Outcome PdfDocumentWriter::write(const Document &document,
                                                    const QPageRanges &pages, QIODevice &device)
{
    // Called before any font is looked up for the pages.
    TextMeasure::installFontSubstitutions();
    Writer writer(document, device);
    try {
        for (int index = 0; index < document.pageCount(); ++index) {
            // Ranges count from 1, so index 0 is page 1.
            if (!pages.isEmpty() && !pages.contains(index + 1))
                continue;
            writer.writePage(document.pages.at(index));
            // Checked after each page so a device that fails stops the run there instead of after
            // all pages.
            if (writer.failed())
                return Outcome::Failed;
        }
    } catch (const Unsupported &) {
        return Outcome::Unsupported;
    }
    // A PDF with no pages is not written out; ranges that select no page of the document end here.
    if (writer.pageCount() == 0)
        return Outcome::Failed;
    return writer.finish() ? Outcome::Written : Outcome::Failed;
}

} // namespace report::pdf
