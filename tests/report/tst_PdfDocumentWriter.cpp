/*
 * Checks a PDF writer against what the painter path draws and against outside tools. Each item
 * kind is written alone, rasterised, and compared in amount and centre of ink with a QPainter
 * rendering of the same page at the same size. pdffonts and text extraction check that fonts go in
 * as subsets readers can map back to characters, and that pages with things the direct writer
 * leaves to the painter still come out whole. A TrueType reader's kerning and subsetting are
 * checked on a small seed font with some tables replaced. All files go to one temporary folder
 * held by the test object.
 */
#include "support/PdfTools.h"

#include "platform/report/devices/PdfFileDevice.h"
#include "platform/report/devices/pdf/TrueTypeFont.h"
#include "platform/report/pages/Document.h"
#include "platform/report/pages/PageRenderer.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <cmath>

using namespace report;

Q_DECLARE_METATYPE(report::PageItem)
Q_DECLARE_METATYPE(report::TextStyle)

namespace {

constexpr int dpi = 300;
// About 11.81 dots per millimetre, the scale shared by the rasters and the ink boxes.
constexpr double dotsPerMm = dpi / 25.4;

PageItem text(const QString &content, int style, const QRectF &box, Qt::Alignment alignment)
{
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.text = content;
    item.index = style;
    item.rect = box;
    // The horizontal flags used here (left, right, centre) all fit in the byte.
    item.alignment = quint8(int(alignment));
    return item;
}

TextStyle style(double points, QFont::Weight weight = QFont::Normal, bool italic = false,
                QColor colour = Qt::black)
{
    // pdffonts later must find Liberation Sans for both styles, so this family is expected to
    // resolve to it.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setWeight(weight);
    font.setItalic(italic);
    return {font, colour};
}

// An A4 page in millimetres; each text item's index picks its style from `styles`.
Document onePage(const QList<PageItem> &items, const QList<TextStyle> &styles)
{
    Document document;
    document.title = QStringLiteral("Amostra");
    document.paperSizeMm = QSizeF(210, 297);
    document.styles = styles;
    Page page;
    page.number = 1;
    page.items = items;
    document.appendPage(page);
    return document;
}

// What a painter draws for the page, in the same grey the PDF raster comes in.
QImage painted(const Document &document, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    // 300 / 0.0254 is about 11811 dots a metre, so the image reports 300 dpi like the PDF raster.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    PageRenderer::render(painter, document, 0, dotsPerMm);
    painter.end();
    // Converted to 8-bit grey so inkIn reads both images the same way.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The ink inside a box: how much there is and where its middle lies, in millimetres.
struct Ink
{
    double amount = 0;
    QPointF centre;
};

Ink inkIn(const QImage &image, const QRectF &boxMm)
{
    // Millimetres go to dots, the box is rounded outwards, then clipped to the image so scanline
    // reads stay inside it.
    const QRect box = QRectF(boxMm.topLeft() * dotsPerMm, boxMm.bottomRight() * dotsPerMm)
                          .toAlignedRect()
                          .intersected(image.rect());
    Ink ink;
    double sumX = 0, sumY = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            // Darkness rather than brightness: white adds 0, black 255.
            const double dark = 255 - line[x];
            ink.amount += dark;
            sumX += dark * x;
            sumY += dark * y;
        }
    }
    // Centre weighted by darkness, in dots, then back to millimetres; a blank box keeps the centre
    // at the origin.
    if (ink.amount > 0)
        ink.centre = QPointF(sumX / ink.amount, sumY / ink.amount) / dotsPerMm;
    return ink;
}

// A few glyphs of Liberation Sans (0 .notdef, 1 A, 2 V, 3 Aacute, 4 f, 5 i, 6 acute), the seed
// of the font fuzz target.
QRawFont seedFont()
{
    QFile file(QStringLiteral(PCP050_SOURCE_DIR "/tests/fuzz/corpus/fuzz_TrueTypeFont/"
                                                "liberation-short-offsets.ttf"));
    // An empty QRawFont tells the caller the seed is missing; the tests check isValid.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QRawFont(file.readAll(), 12);
}

// The seed font's tables, some replaced.
report::pdf::TrueTypeFont::TableSource tablesOf(const QRawFont &face,
                                                const QHash<QByteArray, QByteArray> &replaced)
{
    // Captured by value so the source outlives this call; a replaced tag wins, else the face's own
    // table.
    return [face, replaced](const char *tag) {
        return replaced.contains(tag) ? replaced.value(tag) : face.fontTable(tag);
    };
}

QByteArray bigEndian(std::initializer_list<int> fields)
{
    QByteArray data;
    for (const int field : fields)
        data.append(char(field >> 8)).append(char(field & 0xff));
    return data;
}

// A format-0 horizontal kerning subtable whose header claims `length` bytes.
QByteArray kerningSubtable(const QList<std::array<int, 3>> &pairs, int length)
{
    // Format-0 header: version, length, coverage 0x0001 (horizontal), pair count, then the three
    // binary-search fields left at zero; each pair follows as left, right, value in 6 bytes.
    QByteArray data = bigEndian({0, length, 0x0001, int(pairs.size()), 0, 0, 0});
    for (const auto &[left, right, value] : pairs)
        data += bigEndian({left, right, value});
    return data;
}

QByteArray kerningSubtable(const QList<std::array<int, 3>> &pairs)
{
    // The true length: 14 header bytes plus 6 per pair, e.g. 26 for two pairs.
    return kerningSubtable(pairs, 14 + 6 * int(pairs.size()));
}

QByteArray kerningTable(const QList<QByteArray> &subtables)
{
    // Table header: version 0 and the subtable count, with the subtables straight after.
    QByteArray data = bigEndian({0, int(subtables.size())});
    for (const QByteArray &subtable : subtables)
        data += subtable;
    return data;
}

} // namespace

class tst_PdfDocumentWriter : public QObject
{
    Q_OBJECT

private slots:
    void drawsWhereThePainterDraws_data();
    void drawsWhereThePainterDraws();
    void fontsAreEmbeddedSubsets();
    void fallsBackToThePainter_data();
    void fallsBackToThePainter();
    void kerningPairs_data();
    void kerningPairs();
    void subsetOfBlankGlyphsReadsBack();
    void textSeenAgainAfterManyOthers();

private:
    // One folder for every file this test object writes, removed with it.
    QTemporaryDir m_dir;
};

void tst_PdfDocumentWriter::drawsWhereThePainterDraws_data()
{
    QTest::addColumn<PageItem>("item");
    QTest::addColumn<TextStyle>("textStyle");

    const TextStyle regular = style(10);
    QTest::newRow("left text with accents")
        << text(QStringLiteral("Frigorífico Ação Ltda - Produção"), 0, {20, 20, 120, 6},
                Qt::AlignLeft)
        << regular;
    QTest::newRow("figure aligned right")
        << text(QStringLiteral("1,047.990"), 0, {20, 30, 80, 5}, Qt::AlignRight)
        << style(8, QFont::Bold);
    // A figure the layout set smaller and lowered onto its line, still past its box.
    PageItem lowered = text(QStringLiteral("-123.456.789.012,345"), 0, {20, 30, 19.8, 5},
                            Qt::AlignRight);
    // Lowered by 2.4 mm and wider than its 19.8 mm box, so its ink spills past the box.
    lowered.dropMm = 2.4f;
    QTest::newRow("smaller figure, lowered, past its box") << lowered << style(6, QFont::Bold);
    QTest::newRow("italic title centred")
        << text(QStringLiteral("Rendimento Embalagem (Ordem Produção)"), 0, {10, 40, 190, 7},
                Qt::AlignHCenter)
        << style(12, QFont::Normal, true);
    // Accented capitals are built from other glyphs: a subset that dropped the parts would
    // show bare letters.
    QTest::newRow("large accented capitals")
        << text(QStringLiteral("ÃÇÕÉ AVATAR"), 0, {20, 55, 170, 14}, Qt::AlignLeft)
        << style(28, QFont::Bold);
    QTest::newRow("coloured text")
        << text(QStringLiteral("<Todos>"), 0, {120, 20, 60, 6}, Qt::AlignLeft)
        << style(10, QFont::Normal, false, QColor(20, 60, 160));

    PageItem line;
    line.kind = PageItem::Kind::Line;
    line.rect = QRectF(QPointF(10, 80), QPointF(200, 80));
    line.colour = qRgb(0, 0, 0);
    line.penWidth = 1;
    QTest::newRow("rule") << line << regular;
    PageItem upright = line;
    upright.rect = QRectF(QPointF(105, 85), QPointF(105, 120));
    upright.penWidth = 0.5;
    QTest::newRow("upright rule") << upright << regular;

    PageItem box;
    box.kind = PageItem::Kind::Rect;
    box.rect = QRectF(30, 130, 60, 12);
    box.colour = qRgb(224, 224, 224);
    box.penColour = qRgb(0, 0, 0);
    box.penWidth = 0.75;
    QTest::newRow("grey box with border") << box << regular;

    PageItem picture;
    picture.kind = PageItem::Kind::Image;
    picture.rect = QRectF(120, 130, 40, 20);
    // Index 0 points at the logo each test run appends to the document's images.
    QTest::newRow("picture with transparent parts") << picture << regular;
}

// Every kind of item comes out of the PDF with the ink a painter gives it, in the same place.
void tst_PdfDocumentWriter::drawsWhereThePainterDraws()
{
    QFETCH(PageItem, item);
    QFETCH(TextStyle, textStyle);
    Document document = onePage({item}, {textStyle});
    // A red disc on a transparent ground, so the alpha must come through for the ink to match.
    QImage logo(200, 100, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        QPainter painter(&logo);
        painter.setBrush(QColor(150, 20, 30));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(60, 10, 80, 80));
    }
    document.images.append(logo);

    const QString path = m_dir.filePath(QStringLiteral("item.pdf"));
    PdfFileDevice::write(document, path);
    QVERIFY(pdftools::qpdfAccepts(path));
    const QImage fromPdf = pdftools::rasterPage(path, 1, dpi);
    QVERIFY(!fromPdf.isNull());
    // Painted at the raster's size so the two images line up pixel for pixel.
    const QImage fromPainter = painted(document, fromPdf.size());

    // Three millimetres around the item, so overflowing text and pen width are counted.
    const QRectF around = item.rect.normalized().adjusted(-3, -3, 3, 3);
    const Ink expected = inkIn(fromPainter, around);
    const Ink actual = inkIn(fromPdf, around);
    QVERIFY(expected.amount > 0);
    const double ratio = actual.amount / expected.amount;
    // The PDF's ink must be within -15% and +18% of the painter's, and its centre within 0.25 mm,
    // about 3 dots at 300 dpi.
    QVERIFY2(ratio > 0.85 && ratio < 1.18, qPrintable(QStringLiteral("ink ratio %1").arg(ratio)));
    const QPointF shift = actual.centre - expected.centre;
    QVERIFY2(std::hypot(shift.x(), shift.y()) < 0.25,
             qPrintable(QStringLiteral("moved by %1, %2 mm").arg(shift.x()).arg(shift.y())));
    // Nothing drawn anywhere else.
    const Ink total = inkIn(fromPdf, QRectF(0, 0, 210, 297));
    // At most 1% of the page's ink may lie outside the box around the item.
    QVERIFY2(total.amount - actual.amount < 0.01 * total.amount,
             qPrintable(QStringLiteral("%1 of %2 outside the item")
                            .arg(total.amount - actual.amount)
                            .arg(total.amount)));
}

// The file carries only the glyphs it uses, and readers can map them back to characters.
void tst_PdfDocumentWriter::fontsAreEmbeddedSubsets()
{
    const Document document = onePage({text(QStringLiteral("Produto: 3061 - Massa"), 0,
                                            {20, 20, 100, 6}, Qt::AlignLeft),
                                       text(QStringLiteral("TOTAL"), 1, {20, 30, 100, 6},
                                            Qt::AlignLeft)},
                                      {style(10), style(10, QFont::Bold)});
    const QString path = m_dir.filePath(QStringLiteral("fonts.pdf"));
    PdfFileDevice::write(document, path);

    const pdftools::ToolRun fonts = pdftools::runTool(QStringLiteral("pdffonts"), {path});
    QCOMPARE(fonts.exitCode, 0);
    // The first two lines are pdffonts' heading; one line follows per font, regular and bold here.
    const QStringList lines = fonts.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QCOMPARE(lines.size(), 2);
    for (const QString &line : lines) {
        // name, type, encoding, then "emb sub uni" all yes
        QVERIFY2(line.contains(QStringLiteral("+LiberationSans")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral(" yes yes yes ")), qPrintable(line));
    }
    // Both faces whole would be over 700 KB.
    const qint64 size = QFileInfo(path).size();
    // Under 40 KiB, far below the two whole faces.
    QVERIFY2(size < 40 * 1024, qPrintable(QString::number(size)));
    const QStringList pages = pdftools::pageTexts(path);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.at(0).contains(QStringLiteral("Produto: 3061 - Massa")));
    QVERIFY(pages.at(0).contains(QStringLiteral("TOTAL")));
}

void tst_PdfDocumentWriter::fallsBackToThePainter_data()
{
    QTest::addColumn<QString>("special");
    QTest::addColumn<TextStyle>("specialStyle");
    QTest::addColumn<QString>("readBack"); // what a reader finds of it

    QTest::newRow("character beyond the basic plane")
        << QStringLiteral("Lote \U0001D11E") << style(10) << QStringLiteral("Lote");
    QTest::newRow("character outside the face")
        << QStringLiteral("Lote \u05D0\u05D1") << style(10) << QStringLiteral("Lote");
    // The shaper puts the accent on the letter.
    QTest::newRow("combining accent")
        << QStringLiteral("Emba\u0301gem") << style(10) << QStringLiteral("Emb\u00E1gem");
    QTest::newRow("soft hyphen") << QStringLiteral("Embu\u00ADtido") << style(10)
                                 << QStringLiteral("Embu");
    TextStyle underlined = style(10);
    underlined.font.setUnderline(true);
    QTest::newRow("underlined") << QStringLiteral("Sublinhado") << underlined
                                << QStringLiteral("Sublinhado");
    QTest::newRow("half-transparent colour")
        << QStringLiteral("Marca") << style(10, QFont::Normal, false, QColor(0, 0, 0, 128))
        << QStringLiteral("Marca");
}

// A page with something the direct writer does not draw still comes out whole.
void tst_PdfDocumentWriter::fallsBackToThePainter()
{
    QFETCH(QString, special);
    QFETCH(TextStyle, specialStyle);
    QFETCH(QString, readBack);
    // Plain text with style 0 shares the page, so the test shows it survives beside the special
    // text in style 1.
    const Document document = onePage({text(QStringLiteral("Texto comum"), 0, {20, 20, 100, 6},
                                            Qt::AlignLeft),
                                       text(special, 1, {20, 30, 100, 6}, Qt::AlignLeft)},
                                      {style(10), specialStyle});
    const QString path = m_dir.filePath(QStringLiteral("fallback.pdf"));
    PdfFileDevice::write(document, path);
    QVERIFY(pdftools::qpdfAccepts(path));
    const QStringList pages = pdftools::pageTexts(path);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.at(0).contains(QStringLiteral("Texto comum")));
    QVERIFY2(pages.at(0).contains(readBack), qPrintable(pages.at(0)));
}

void tst_PdfDocumentWriter::kerningPairs_data()
{
    QTest::addColumn<QByteArray>("kern");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("expected");

    QTest::newRow("one subtable") << kerningTable({kerningSubtable({{1, 2, -152}, {2, 1, -140}})})
                                  << 2 << 1 << -140;
    QTest::newRow("pair in no subtable")
        << kerningTable({kerningSubtable({{1, 2, -152}})}) << 1 << 4 << 0;
    QTest::newRow("pair in two subtables adds up")
        << kerningTable({kerningSubtable({{1, 2, -100}}), kerningSubtable({{1, 2, -50}})}) << 1 << 2
        << -150;
    // Fonts with many pairs let the 16-bit length wrap: the next subtable still comes after
    // the last pair.
    QList<std::array<int, 3>> many{{1, 2, -152}};
    // Left glyphs from 100 on, each paired with rights 100 to 199, until 11000 pairs with the
    // first.
    for (int left = 100; many.size() < 11000; ++left) {
        for (int right = 100; right < 200 && many.size() < 11000; ++right)
            many.append({left, right, -1});
    }
    // 14 + 6 × 11000 = 66014, which wraps to 478 in 16 bits; pair (4,5) from the second subtable
    // must still give -30.
    QTest::newRow("length wrapped past 16 bits") << kerningTable(
        {kerningSubtable(many, (14 + 6 * 11000) & 0xffff), kerningSubtable({{4, 5, -30}})})
                                                 << 4 << 5 << -30;
    // A length shorter than the pairs must not make the next subtable start inside them, nor
    // make a pair count twice.
    QTest::newRow("length shorter than the pairs")
        << kerningTable({kerningSubtable({{1, 2, -100}}, 6), kerningSubtable({{1, 2, -50}})}) << 1
        << 2 << -150;
}

void tst_PdfDocumentWriter::kerningPairs()
{
    QFETCH(QByteArray, kern);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, expected);

    const QRawFont face = seedFont();
    QVERIFY(face.isValid());
    const auto font = pdf::TrueTypeFont::read(tablesOf(face, {{"kern", kern}}));
    QVERIFY(font.has_value());
    // Pairs found in more than one subtable add up, as the rows expect.
    QCOMPARE(font->kerning(quint32(left), quint32(right)), expected);
}

// A document that uses only glyphs without outlines (spaces, a blank .notdef) still embeds a
// font that reads back.
void tst_PdfDocumentWriter::subsetOfBlankGlyphsReadsBack()
{
    const QRawFont face = seedFont();
    QVERIFY(face.isValid());
    // The short loca gives half offsets: glyph 0 now ends where it starts.
    QByteArray loca = face.fontTable("loca");
    // Bytes 2 and 3 hold the second short-loca entry, the end offset of glyph 0.
    loca.replace(2, 2, QByteArray(2, '\0'));
    const auto font = pdf::TrueTypeFont::read(tablesOf(face, {{"loca", loca}}));
    QVERIFY(font.has_value());

    const QRawFont subset(font->subset({true}), 12);
    QVERIFY(subset.isValid());
    const auto back = pdf::TrueTypeFont::read(subset);
    QVERIFY(back.has_value());
    // The subset must keep the glyph count, so glyph ids, and glyph 1's advance, stay as they
    // were.
    QCOMPARE(back->glyphCount(), font->glyphCount());
    QCOMPARE(back->advance(1), font->advance(1));
}

// A report of figures: thousands of texts of one style between two appearances of the same
// text. The second one is drawn as the first was, whatever the writer kept between them.
void tst_PdfDocumentWriter::textSeenAgainAfterManyOthers()
{
    const QString marker = QStringLiteral("Peso líquido 1.234,567");
    const PageItem markerItem = text(marker, 0, {20, 20, 120, 6}, Qt::AlignLeft);
    Document document = onePage({markerItem}, {style(10)});
    for (int number = 2; number <= 3; ++number) {
        Page figures;
        figures.number = number;
        for (int row = 0; row < 100; ++row) {
            for (int column = 0; column < 50; ++column) {
                // Figures 0 to 4999 on page 2 and 5000 to 9999 on page 3; the last, 9999, is shown
                // as "999,9".
                const int figure = ((number - 2) * 100 + row) * 50 + column;
                figures.items.append(text(QStringLiteral("%1,%2").arg(figure / 10).arg(figure % 10),
                                          0, {10.0 + column * 3.8, 40.0 + row * 2.4, 3.8, 2.4},
                                          Qt::AlignRight));
            }
        }
        document.appendPage(figures);
    }
    Page again;
    again.number = 4;
    again.items = {markerItem};
    document.appendPage(again);

    const QString path = m_dir.filePath(QStringLiteral("figures.pdf"));
    PdfFileDevice::write(document, path);
    const QString alone = m_dir.filePath(QStringLiteral("alone.pdf"));
    // The marker alone on a page, written by a fresh writer, is the reference image.
    PdfFileDevice::write(onePage({markerItem}, {style(10)}), alone);
    QVERIFY(pdftools::qpdfAccepts(path));
    const QStringList pages = pdftools::pageTexts(path);
    QCOMPARE(pages.size(), 4);
    QCOMPARE(pages.at(0).trimmed(), marker);
    QCOMPARE(pages.at(3).trimmed(), marker);
    QVERIFY(pages.at(2).contains(QStringLiteral("999,9")));
    const QImage expected = pdftools::rasterPage(alone, 1, 100);
    QVERIFY(!expected.isNull());
    // At 100 dpi, pages 1 and 4 must match the lone page pixel for pixel.
    QCOMPARE(pdftools::rasterPage(path, 1, 100), expected);
    QCOMPARE(pdftools::rasterPage(path, 4, 100), expected);
}

QTEST_MAIN(tst_PdfDocumentWriter)
#include "tst_PdfDocumentWriter.moc"
