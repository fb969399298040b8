#include "platform/report/pages/PageRenderer.h"

#include "platform/report/fill/LineBreak_p.h"
#include "platform/report/fill/TextMeasure_p.h"
#include "platform/report/pages/Document.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>

#include <vector>

namespace report {

namespace {

constexpr double mmPerPoint = 25.4 / 72.0;

// A text shaped once for one font at one resolution: where its glyphs go relative to the top
// left of its line, and how wide it is for centring and right alignment.
struct ShapedText
{
    QList<QGlyphRun> runs;
    qreal width = 0;
};

// Report pages repeat the same few hundred texts (labels, units, dates, codes) thousands of
// times, and shaping a text is what drawing it mostly costs. So each distinct text is shaped
// once per style and resolution and its glyphs are drawn from then on.
class ShapeCache
{
public:
    const ShapedText &shaped(const TextStyle &style, int styleIndex, int dpi,
                             const QPaintDevice *device, const QString &text)
    {
        if (styleIndex >= int(m_styles.size()))
            m_styles.resize(styleIndex + 1);
        StyleEntry &entry = m_styles[styleIndex];
        // Another document, or a document whose styles changed, may use the same index.
        if (entry.dpi != dpi || !(entry.font == style.font)) {
            entry.texts.clear();
            entry.font = style.font;
            entry.dpi = dpi;
        }
        auto found = entry.texts.constFind(text);
        if (found != entry.texts.cend())
            return found.value();
        if (entry.texts.size() >= maxTextsPerStyle)
            entry.texts.clear();
        return entry.texts.insert(text, shape(style.font, device, text)).value();
    }

    void clear() { m_styles.clear(); }

private:
    static constexpr qsizetype maxTextsPerStyle = 20000;

    struct StyleEntry
    {
        QFont font;
        int dpi = 0;
        QHash<QString, ShapedText> texts;
    };

    static ShapedText shape(const QFont &font, const QPaintDevice *device, const QString &text)
    {
        QTextLayout layout(asOneLine(text), font, const_cast<QPaintDevice *>(device));
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine textLine = layout.createLine();
        ShapedText result;
        if (textLine.isValid()) {
            textLine.setLineWidth(0x01000000);
            textLine.setPosition(QPointF(0, 0));
        }
        layout.endLayout();
        if (textLine.isValid()) {
            result.width = textLine.naturalTextWidth();
            result.runs = layout.glyphRuns();
        }
        return result;
    }

    std::vector<StyleEntry> m_styles;
};

// Glyphs of one font and colour gathered from consecutive texts and drawn in one go: a PDF
// then gets one text object for a run of texts instead of one for each.
class GlyphBatch
{
public:
    void add(const QGlyphRun &run, const QPointF &origin, QPainter &painter)
    {
        if (run.flags() != QGlyphRun::GlyphRunFlags()) {
            // Underlined or struck-out runs draw their own lines.
            flush(painter);
            painter.drawGlyphRun(origin, run);
            return;
        }
        if (!m_indexes.isEmpty() && !(m_font == run.rawFont()))
            flush(painter);
        if (m_indexes.isEmpty())
            m_font = run.rawFont();
        m_indexes.append(run.glyphIndexes());
        const QList<QPointF> positions = run.positions();
        m_positions.reserve(m_positions.size() + positions.size());
        for (const QPointF &position : positions)
            m_positions.append(position + origin);
    }

    void flush(QPainter &painter)
    {
        if (m_indexes.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_font);
        run.setGlyphIndexes(m_indexes);
        run.setPositions(m_positions);
        painter.drawGlyphRun(QPointF(), run);
        m_indexes.clear();
        m_positions.clear();
    }

private:
    QRawFont m_font;
    QList<quint32> m_indexes;
    QList<QPointF> m_positions;
};

ShapeCache &applicationShapeCache()
{
    static ShapeCache cache;
    return cache;
}

// Only touched from the application's thread.
bool cleanupRegistered = false;

void clearApplicationShapeCache()
{
    applicationShapeCache().clear();
    cleanupRegistered = false;
}

// The application's thread keeps one cache for all its documents; any other thread shapes
// afresh for each page.
ShapeCache *sharedShapeCache()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return nullptr;
    // The shaped glyphs hold font engines, which must go before the application's font
    // machinery does, not at the end of the process.
    if (!cleanupRegistered) {
        qAddPostRoutine(clearApplicationShapeCache);
        cleanupRegistered = true;
    }
    return &applicationShapeCache();
}

// Draws the items of one page in their order. Texts in a row with one font and colour go to
// the painter as one batch of glyphs; the pen and font change only when an item needs another.
class PagePainter
{
public:
    PagePainter(QPainter &painter, const Document &document, double dotsPerMm, ShapeCache &cache)
        : m_painter(painter)
        , m_document(document)
        , m_dotsPerMm(dotsPerMm)
        , m_cache(cache)
        , m_device(painter.device())
        , m_dpi(m_device ? m_device->logicalDpiY() : 0)
    {}

    void draw(const Page &page)
    {
        for (const PageItem &item : page.items) {
            if (item.kind != PageItem::Kind::Text)
                m_batch.flush(m_painter);
            switch (item.kind) {
            case PageItem::Kind::Text:
                drawText(item);
                break;
            case PageItem::Kind::Line:
                drawLine(item);
                break;
            case PageItem::Kind::Rect:
                drawRect(item);
                break;
            case PageItem::Kind::Image:
                m_painter.drawImage(toDevice(item.rect), m_document.images.at(item.index));
                break;
            }
        }
        m_batch.flush(m_painter);
    }

private:
    QRectF toDevice(const QRectF &mm) const
    {
        return QRectF(mm.x() * m_dotsPerMm, mm.y() * m_dotsPerMm, mm.width() * m_dotsPerMm,
                      mm.height() * m_dotsPerMm);
    }

    QPen outlinePen(QRgb colour, float widthPt) const
    {
        QPen pen(QColor::fromRgba(colour));
        pen.setWidthF(std::max(1.0, widthPt * mmPerPoint * m_dotsPerMm));
        return pen;
    }

    void useStyle(int index, const TextStyle &style)
    {
        if (index != m_currentStyle) {
            m_painter.setFont(style.font);
            m_currentStyle = index;
        }
        if (!m_textColourSet || style.colour.rgba() != m_currentTextColour) {
            m_batch.flush(m_painter);
            m_painter.setPen(style.colour);
            m_currentTextColour = style.colour.rgba();
            m_textColourSet = true;
        }
    }

    void drawText(const PageItem &item)
    {
        if (item.text.isEmpty())
            return;
        const TextStyle &style = m_document.styles.at(item.index);
        useStyle(item.index, style);
        // No clipping: the layout has already sized the text to its box, and a text too long
        // even at the smallest size runs past it rather than lose characters. The text hangs
        // from the top of its box (lowered when set smaller, to keep its baseline) and lines up
        // with its left or right edge or its middle.
        const ShapedText &shaped = m_cache.shaped(style, item.index, m_dpi, m_device, item.text);
        const QRectF box = toDevice(item.rect);
        qreal x = box.left();
        if (item.alignment & Qt::AlignRight)
            x = box.left() + box.width() - shaped.width;
        else if (item.alignment & Qt::AlignHCenter)
            x = box.left() + (box.width() - shaped.width) / 2;
        const QPointF origin(x, box.top() + item.dropMm * m_dotsPerMm);
        for (const QGlyphRun &run : shaped.runs)
            m_batch.add(run, origin, m_painter);
    }

    void drawLine(const PageItem &item)
    {
        QPen pen = outlinePen(item.colour, item.penWidth);
        pen.setCapStyle(Qt::FlatCap);
        m_painter.setPen(pen);
        m_textColourSet = false;
        m_painter.drawLine(QPointF(item.from()) * m_dotsPerMm, QPointF(item.to()) * m_dotsPerMm);
    }

    void drawRect(const PageItem &item)
    {
        const QRectF box = toDevice(item.rect);
        if (qAlpha(item.colour) != 0)
            m_painter.fillRect(box, QColor::fromRgba(item.colour));
        if (item.penWidth > 0) {
            m_painter.setPen(outlinePen(item.penColour, item.penWidth));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(box);
            m_textColourSet = false;
        }
    }

    QPainter &m_painter;
    const Document &m_document;
    const double m_dotsPerMm;
    ShapeCache &m_cache;
    const QPaintDevice *m_device;
    const int m_dpi;
    GlyphBatch m_batch;
    int m_currentStyle = -1;
    QRgb m_currentTextColour = 0;
    bool m_textColourSet = false;
};

} // namespace

void PageRenderer::releaseShapeCache()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread())
        return;
    if (cleanupRegistered)
        qRemovePostRoutine(clearApplicationShapeCache);
    clearApplicationShapeCache();
}

void PageRenderer::render(QPainter &painter, const Document &document, int pageIndex,
                          double dotsPerMm)
{
    if (pageIndex < 0 || pageIndex >= document.pageCount())
        return;
    TextMeasure::installFontSubstitutions();
    // Read before the painter's state is touched: reading may fail.
    const Page page = document.page(pageIndex);
    ShapeCache pageCache;
    ShapeCache *shared = sharedShapeCache();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    PagePainter(painter, document, dotsPerMm, shared ? *shared : pageCache).draw(page);
    painter.restore();
}

int PageRenderer::renderPages(QPagedPaintDevice &device, const Document &document,
                              const QPageRanges &pages, double dotsPerMm)
{
    QPainter painter;
    if (!painter.begin(&device))
        return -1;
    int drawn = 0;
    for (int index = 0; index < document.pageCount(); ++index) {
        if (!pages.isEmpty() && !pages.contains(index + 1))
            continue;
        if (drawn > 0 && !device.newPage()) {
            painter.end();
            return -1;
        }
        render(painter, document, index, dotsPerMm);
        ++drawn;
    }
    return painter.end() ? drawn : -1;
}

} // namespace report
