/*
 * Fills an empty plant database with a demo plant: companies with logos, lines and their
 * processes, products, and months of production tables with their process orders, boning weighings
 * and entry lots. fillDemoPlant lends the caller's database to a connection name of its own,
 * refuses a database that already holds companies, and runs a DemoBuilder inside one transaction.
 * DemoBuilder records the catalogue first, then walks the period day by day, each table's stages
 * passing what one process produced to the next. Each row goes through an Inserter per table,
 * flushed at the end. Every draw comes from one Random seeded by the options, so the order of
 * draws fixes the data.
 */
#include "session/DemoPlant.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "session/PlantDatabase.h"
#include "session/SqlScript.h"

namespace plant {
namespace {

// mt19937_64's sequence is fixed by the standard; the mappings onto ranges are our own, since
// the standard library's distributions differ between implementations.
class Random
{
public:
    // Seeded once; every draw of the fill comes from this engine, so adding, removing or
    // reordering a draw anywhere changes all the data drawn after it.
    explicit Random(quint64 seed)
        : m_engine(seed)
    {}

    // Inclusive at both ends: the remainder of division by high − low + 1 lies in 0..high − low,
    // so between(1, 3) gives 1, 2 or 3. Needs high ≥ low.
    qint64 between(qint64 low, qint64 high)
    {
        return low + qint64(m_engine() % quint64(high - low + 1));
    }
    double real(double low, double high)
    {
        // The engine's top 53 bits scaled by 2^-53 lie in [0, 1), so the result lies in [low,
        // high) and never reaches high.
        return low + double(m_engine() >> 11) * 0x1.0p-53 * (high - low);
    }
    // chance(0) is never true and chance(1) always is, since real(0, 1) stays below 1.
    bool chance(double probability) { return real(0.0, 1.0) < probability; }

private:
    std::mt19937_64 m_engine;
};

double kilograms(double value)
{
    // Rounds to hundredths of a kilogram, the precision the fill writes its weights with: 41.237
    // becomes 41.24.
    return std::round(value * 100.0) / 100.0;
}

// The demo writes through the module's own queries, on a connection name of its own that the
// caller's database is lent to for the fill.
constexpr QLatin1StringView demoConnection("pcp050-demo-plant");

// Registers demoConnection on the caller's database for the life of the object; every Query and
// Transaction on demoConnection needs one alive.
class LentConnection
{
public:
    explicit LentConnection(const QSqlDatabase &database)
    {
        db::Connection::create(demoConnection).attach(database);
    }
    ~LentConnection()
    {
        // Let go without release(): what the caller's connection carries stays on it.
        if (db::Connection *connection = db::Connection::find(demoConnection))
            connection->detach();
        // Removed even when find returned nothing, so the name is free for the next fill.
        db::Connection::remove(demoConnection);
    }
    Q_DISABLE_COPY(LentConnection)
};

// Rows into one table, their values bound to a statement kept prepared. The embedded server
// takes one row a statement at no cost; to the server, whose every statement is a round trip,
// rows go many to a statement.
class Inserter
{
public:
    // Rows per statement: 1000 on the server, one on the embedded server. The full statement is
    // built and kept prepared once, and m_pending is reserved for exactly one full batch of
    // values.
    Inserter(bool server, const QString &table, const QStringList &columns)
        : m_table(table)
        , m_columns(columns)
        , m_rowsPerStatement(server ? 1000 : 1)
        , m_full(demoConnection)
    {
        m_full.setSql(statement(m_rowsPerStatement));
        m_full.setKeepPrepared(true);
        m_pending.reserve(m_rowsPerStatement * columns.size());
    }

    // Values must come in the column order given to the constructor; a batch goes out as soon as
    // m_pending holds rows-per-statement × columns values.
    void add(std::initializer_list<QVariant> row)
    {
        Q_ASSERT(qsizetype(row.size()) == m_columns.size());
        for (const QVariant &value : row)
            m_pending.append(value);
        ++m_count;
        if (m_pending.size() == m_rowsPerStatement * m_columns.size())
            flush();
    }

    // Sends whatever is pending: a full batch through the kept prepared statement, a shorter tail
    // through a one-off statement sized to it. With three columns on the server, 2,500 rows go as
    // two full batches and one tail of 500 rows. Nothing pending sends nothing.
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        const int rows = int(m_pending.size() / m_columns.size());
        db::Query tail(demoConnection);
        db::Query &query = rows == m_rowsPerStatement ? m_full : tail;
        if (rows != m_rowsPerStatement)
            tail.setSql(statement(rows));
        // Markers are bound by position, in the order statement() numbers them, which is the order
        // the values were added.
        for (int i = 0; i < m_pending.size(); ++i)
            query.param(i).setValue(m_pending.at(i));
        query.execSql();
        m_pending.clear();
    }

    // Rows added, flushed or not; build reads it only after the last flush.
    qint64 count() const { return m_count; }

private:
    Q_DISABLE_COPY(Inserter)

    // "INSERT INTO t (a, b) VALUES (:v0, :v1), (:v2, :v3)", the values numbered in row order.
    QString statement(int rows) const
    {
        QString text = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                           .arg(m_table, m_columns.join(QStringLiteral(", ")));
        // One counter across all rows, so the second row of a two-column statement binds :v2 and
        // :v3.
        int marker = 0;
        for (int row = 0; row < rows; ++row) {
            text += row == 0 ? QStringLiteral("(") : QStringLiteral(", (");
            for (int column = 0; column < m_columns.size(); ++column) {
                if (column > 0)
                    text += QStringLiteral(", ");
                text += QStringLiteral(":v") + QString::number(marker++);
            }
            text += QLatin1Char(')');
        }
        return text;
    }

    const QString m_table;
    const QStringList m_columns;
    const int m_rowsPerStatement;
    db::Query m_full;
    QVariantList m_pending;
    qint64 m_count = 0;
};

// ---- The catalogue -------------------------------------------------------------------------

enum Process {
    // Starting at 1 makes each value the process id written to the process table and processInfo's
    // index plus one; the order must follow processes[].
    Desossa = 1,
    Moagem,
    Mistura,
    Embutimento,
    Injecao,
    Massageamento,
    Cozimento,
    Defumacao,
    Resfriamento,
    Fatiamento,
    Embalagem,
    Salga,
    Cura,
    Maturacao,
    Congelamento
};

// lowYield and highYield bound the output-to-input ratio yieldOf draws for the process; their
// midpoint is what stage plans an item to produce.
struct ProcessInfo
{
    const char *name;
    const char *stageProduct; // what the process makes of a family, "%1" being the family
    double lowYield;
    double highYield;
};

// One entry per Process, in the enum's order: processInfo(process) reads entry process − 1.
const ProcessInfo processes[] = {
    {"Desossa", "%1", 0.72, 0.84},
    {"Moagem", "Massa Moída de %1", 0.97, 1.00},
    {"Mistura e Condimentação", "Massa Temperada de %1", 0.99, 1.03},
    {"Embutimento", "%1 Embutido Cru", 0.96, 1.00},
    {"Injeção de Salmoura", "%1 Injetado", 0.98, 1.02},
    {"Massageamento", "%1 Massageado", 0.98, 1.01},
    {"Cozimento", "%1 Cozido em Peça", 0.84, 0.94},
    {"Defumação", "%1 Defumado em Peça", 0.86, 0.95},
    {"Resfriamento", "%1 Resfriado", 0.97, 1.00},
    {"Fatiamento", "%1 Fatiado a Granel", 0.90, 0.97},
    {"Embalagem", "%1", 0.98, 1.00},
    {"Salga", "%1 Salgado", 0.96, 1.02},
    {"Cura", "%1 Curado", 0.92, 0.98},
    {"Maturação", "%1 Maturado", 0.70, 0.80},
    {"Congelamento", "%1 Congelado", 0.98, 1.00},
};

const ProcessInfo &processInfo(int process)
{
    // Takes a Process value, 1 to 15; anything else reads past the array's ends.
    return processes[process - 1];
}

// Raw materials, bought or cut on the plant's own boning line.
enum Raw {
    MeiaCarcaca,
    Pernil,
    Paleta,
    Lombo,
    Barriga,
    Costela,
    Toucinho,
    RetalhoSuino,
    PeitoPeru,
    Cms,
    CoxaSobrecoxa,
    Dianteiro,
    RetalhoBovino,
    GorduraBovina,
    TripaNatural,
    TripaCelulosica,
    Envoltorio,
    Sal,
    SalCura,
    Salmoura,
    CondPresunto,
    CondSalsicha,
    CondLinguica,
    CondSalame,
    Fecula,
    Soja,
    Gelo,
    Pimenta,
    Alho,
    Acucar,
    // Not a material: the number of raw materials, which sizes rawNames and m_rawProducts.
    RawCount
};

// Indexed by Raw; a raw material's product code is 1001 plus its index.
const char *const rawNames[RawCount] = {
    "Meia Carcaça Suína",
    "Pernil Suíno sem Osso",
    "Paleta Suína sem Osso",
    "Lombo Suíno",
    "Barriga Suína",
    "Costela Suína",
    "Toucinho Suíno",
    "Retalho Suíno",
    "Peito de Peru",
    "Carne Mecanicamente Separada de Frango",
    "Coxa e Sobrecoxa de Frango",
    "Carne Bovina Dianteiro",
    "Retalho Bovino",
    "Gordura Bovina",
    "Tripa Natural Suína",
    "Tripa Celulósica",
    "Envoltório Fibroso",
    "Sal Refinado",
    "Sal de Cura",
    "Salmoura para Injeção",
    "Condimento para Presunto",
    "Condimento para Salsicha",
    "Condimento para Linguiça",
    "Condimento para Salame",
    "Fécula de Mandioca",
    "Proteína Texturizada de Soja",
    "Gelo em Escamas",
    "Pimenta Calabresa em Flocos",
    "Alho Desidratado",
    "Açúcar Cristal",
};

// The cuts of the boning line, with their share of the carcass.
const std::pair<Raw, double> cuts[] = {
    {Pernil, 0.22},  {Paleta, 0.18},   {Lombo, 0.11},        {Barriga, 0.12},
    {Costela, 0.10}, {Toucinho, 0.10}, {RetalhoSuino, 0.08},
};

// A product family of an industrialised line: recipe shares are fractions of the batch weighed
// into the first stage, and packs name the two products its packing stage makes.
struct Family
{
    const char *name;
    std::vector<std::pair<Raw, double>> recipe; // raw material and its share of the input
    const char *packs[2];
};

// A kind of production line; its steps run in the listed order, each step's group key is written
// as agrupar and its position gives it sequence 10, 20, 30 and so on.
struct LineTemplate
{
    const char *name;
    const char *kind;                           // "I" industrialised, "D" boning, "A" slaughter
    int stages;                                 // possui_etapas_producao
    std::vector<std::pair<Process, int>> steps; // process and its group key, in sequence
    std::vector<Family> families;
};

const std::vector<LineTemplate> &lineTemplates()
{
    // Built on first call and kept for the program's life, so Line::pattern pointers into it stay
    // valid. Boning has no families, and slaughter neither steps nor families.
    static const std::vector<LineTemplate> templates = {
        {"Presuntaria",
         "I",
         1,
         {{Injecao, 1},
          {Massageamento, 1},
          {Cozimento, 1},
          {Resfriamento, 2},
          {Fatiamento, 2},
          {Embalagem, 3}},
         {{"Presunto Cozido",
           {{Pernil, 0.80}, {Salmoura, 0.18}, {CondPresunto, 0.02}},
           {"Fatiado 200 g", "Peça 3,5 kg"}},
          {"Apresuntado",
           {{Paleta, 0.70}, {RetalhoSuino, 0.10}, {Salmoura, 0.17}, {CondPresunto, 0.03}},
           {"Fatiado 200 g", "Peça 3 kg"}},
          {"Tender Suíno",
           {{Pernil, 0.80}, {Salmoura, 0.17}, {Acucar, 0.03}},
           {"Peça 1,5 kg", "Cx 6 kg"}},
          {"Lombo Canadense",
           {{Lombo, 0.82}, {Salmoura, 0.16}, {CondPresunto, 0.02}},
           {"Fatiado 150 g", "Peça 2 kg"}},
          {"Peito de Peru Cozido",
           {{PeitoPeru, 0.80}, {Salmoura, 0.18}, {CondPresunto, 0.02}},
           {"Fatiado 200 g", "Peça 2,5 kg"}}}},
        {"Embutidos Cozidos",
         "I",
         1,
         {{Moagem, 1},
          {Embutimento, 1},
          {Cozimento, 2},
          {Defumacao, 3},
          {Resfriamento, 4},
          {Embalagem, 4}},
         {{"Salsicha Hot Dog",
           {{Cms, 0.50},
            {RetalhoSuino, 0.20},
            {Gelo, 0.15},
            {Fecula, 0.08},
            {CondSalsicha, 0.04},
            {Soja, 0.03}},
           {"Pct 500 g", "Cx 5 kg"}},
          {"Salsicha Viena",
           {{Cms, 0.45},
            {RetalhoSuino, 0.25},
            {Gelo, 0.15},
            {Fecula, 0.08},
            {CondSalsicha, 0.04},
            {Soja, 0.03}},
           {"Pct 1 kg", "Cx 3 kg"}},
          {"Mortadela Tradicional",
           {{Cms, 0.40},
            {RetalhoSuino, 0.25},
            {Toucinho, 0.15},
            {Gelo, 0.10},
            {Fecula, 0.06},
            {CondSalsicha, 0.04}},
           {"Peça 5 kg", "Fatiada 200 g"}},
          {"Mortadela Bologna",
           {{RetalhoSuino, 0.45},
            {RetalhoBovino, 0.20},
            {Toucinho, 0.20},
            {Gelo, 0.08},
            {CondSalsicha, 0.04},
            {Fecula, 0.03}},
           {"Peça 4 kg", "Fatiada 150 g"}},
          {"Linguiça Calabresa",
           {{Paleta, 0.55},
            {Toucinho, 0.25},
            {Gelo, 0.12},
            {CondLinguica, 0.04},
            {Pimenta, 0.02},
            {Sal, 0.02}},
           {"Pct 2,5 kg", "Cx 5 kg"}},
          {"Paio",
           {{Lombo, 0.40},
            {Paleta, 0.35},
            {Toucinho, 0.15},
            {CondLinguica, 0.04},
            {Gelo, 0.04},
            {Sal, 0.02}},
           {"Pct 1 kg", "Cx 5 kg"}},
          {"Salsichão",
           {{Cms, 0.40}, {Paleta, 0.30}, {Toucinho, 0.15}, {Gelo, 0.10}, {CondSalsicha, 0.05}},
           {"Pct 1 kg", "Cx 5 kg"}}}},
        {"Embutidos Frescais",
         "I",
         0,
         {{Moagem, 1}, {Mistura, 2}, {Embutimento, 3}, {Embalagem, 4}},
         {{"Linguiça Toscana",
           {{Paleta, 0.70}, {Toucinho, 0.20}, {CondLinguica, 0.04}, {Gelo, 0.04}, {Sal, 0.02}},
           {"Pct 1 kg", "Cx 5 kg"}},
          {"Linguiça de Frango",
           {{CoxaSobrecoxa, 0.80}, {Toucinho, 0.08}, {Gelo, 0.07}, {CondLinguica, 0.05}},
           {"Pct 1 kg", "Cx 5 kg"}},
          {"Linguiça Mista",
           {{Paleta, 0.40},
            {RetalhoBovino, 0.35},
            {Toucinho, 0.15},
            {CondLinguica, 0.05},
            {Gelo, 0.05}},
           {"Pct 1 kg", "Cx 5 kg"}},
          {"Linguiça Apimentada",
           {{Paleta, 0.65},
            {Toucinho, 0.20},
            {CondLinguica, 0.05},
            {Gelo, 0.05},
            {Pimenta, 0.03},
            {Alho, 0.02}},
           {"Pct 700 g", "Cx 5 kg"}},
          {"Hambúrguer Bovino",
           {{Dianteiro, 0.75}, {GorduraBovina, 0.15}, {Gelo, 0.05}, {Soja, 0.035}, {Sal, 0.015}},
           {"Cx 36 un", "Cx 2 kg"}},
          {"Almôndega Bovina",
           {{Dianteiro, 0.60},
            {RetalhoBovino, 0.20},
            {Soja, 0.08},
            {Gelo, 0.07},
            {CondLinguica, 0.03},
            {Alho, 0.02}},
           {"Pct 500 g", "Cx 4 kg"}}}},
        {"Defumados",
         "I",
         1,
         {{Salga, 1}, {Cura, 1}, {Defumacao, 1}, {Fatiamento, 2}, {Embalagem, 3}},
         {{"Bacon",
           {{Barriga, 0.96}, {SalCura, 0.02}, {Acucar, 0.02}},
           {"Fatiado 250 g", "Manta 3 kg"}},
          {"Costela Suína Defumada",
           {{Costela, 0.96}, {SalCura, 0.02}, {Sal, 0.02}},
           {"Pct 1 kg", "Cx 6 kg"}},
          {"Lombo Defumado",
           {{Lombo, 0.96}, {SalCura, 0.02}, {Acucar, 0.02}},
           {"Peça 1 kg", "Fatiado 200 g"}},
          {"Pernil Defumado",
           {{Pernil, 0.96}, {SalCura, 0.02}, {Sal, 0.02}},
           {"Peça 3 kg", "Cx 9 kg"}},
          {"Copa Defumada",
           {{Paleta, 0.96}, {SalCura, 0.02}, {CondSalame, 0.02}},
           {"Fatiada 100 g", "Peça 1,5 kg"}}}},
        {"Salames",
         "I",
         0,
         {{Mistura, 1}, {Embutimento, 1}, {Maturacao, 2}, {Embalagem, 3}},
         {{"Salame Italiano",
           {{Paleta, 0.60},
            {Toucinho, 0.20},
            {RetalhoBovino, 0.15},
            {CondSalame, 0.03},
            {SalCura, 0.02}},
           {"Peça 500 g", "Fatiado 100 g"}},
          {"Salame Milano",
           {{Paleta, 0.55},
            {Dianteiro, 0.20},
            {Toucinho, 0.20},
            {CondSalame, 0.03},
            {SalCura, 0.02}},
           {"Peça 500 g", "Fatiado 100 g"}},
          {"Salaminho",
           {{Paleta, 0.60}, {Toucinho, 0.30}, {CondSalame, 0.05}, {Pimenta, 0.03}, {SalCura, 0.02}},
           {"Pct 200 g", "Cx 2 kg"}},
          {"Salame Hamburguês",
           {{Paleta, 0.50},
            {Dianteiro, 0.25},
            {Toucinho, 0.20},
            {CondSalame, 0.03},
            {SalCura, 0.02}},
           {"Peça 400 g", "Fatiado 100 g"}}}},
        {"Desossa Suína", "D", 0, {{Desossa, 1}, {Congelamento, 2}}, {}},
        {"Abate Suíno", "A", 0, {}, {}},
    };
    return templates;
}

// Indexes lineTemplates() in the same order; reordering one side alone would give lines the wrong
// processes and families.
enum Template {
    Presuntaria,
    EmbutidosCozidos,
    Frescais,
    Defumados,
    Salames,
    DesossaSuina,
    AbateSuino
};

struct CompanyInfo
{
    const char *name;
    std::vector<Template> lines;
    QRgb colour;
};

// Company c takes entry c, so with two companies the third entry is never read.
const CompanyInfo companyCatalogue[] = {
    {"Frigorífico Boa Vista Ltda",
     {Presuntaria, EmbutidosCozidos, Frescais, Defumados, Salames, DesossaSuina, AbateSuino},
     qRgb(150, 24, 32)},
    {"Indústria de Carnes Serra Azul S.A.",
     {EmbutidosCozidos, Frescais, Salames, DesossaSuina},
     qRgb(22, 60, 128)},
    {"Frigorífico Vale do Taquari Ltda", {Presuntaria, Defumados, DesossaSuina}, qRgb(30, 110, 52)},
};

// A 240 × 96 BMP in the company's colour: a rounded frame, the emblem picked by the company's
// index (any index past 1 gets the third), and three bars, returned as the file's bytes for the
// logotipo column.
QByteArray logo(int index, QRgb colour)
{
    QImage image(240, 96, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(colour), 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(4, 4, 232, 88), 12, 12);
    painter.setBrush(QColor(colour));
    painter.setPen(Qt::NoPen);
    // An emblem of its own for each company: a sun over hills, a mountain, a river valley.
    if (index == 0) {
        painter.drawEllipse(QPointF(60, 44), 24, 24);
        QPainterPath hills;
        hills.moveTo(16, 84);
        hills.cubicTo(60, 50, 100, 90, 140, 70);
        hills.cubicTo(170, 56, 200, 80, 224, 70);
        hills.lineTo(224, 84);
        hills.closeSubpath();
        painter.drawPath(hills);
    } else if (index == 1) {
        QPainterPath mountain;
        mountain.moveTo(20, 84);
        mountain.lineTo(90, 16);
        mountain.lineTo(130, 56);
        mountain.lineTo(160, 30);
        mountain.lineTo(220, 84);
        mountain.closeSubpath();
        painter.drawPath(mountain);
    } else {
        painter.drawRect(QRectF(20, 20, 200, 14));
        painter.drawRect(QRectF(20, 62, 200, 14));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(120, 48), 40, 18);
    }
    // Bars 10 pixels wide at x 170, 186 and 202, their heights 24, 18 and 12.
    for (int bar = 0; bar < 3; ++bar)
        painter.drawRect(QRectF(170 + bar * 16, 16, 10, 24 - bar * 6));
    // Painting ends before the image is saved, so the saved file holds every stroke.
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QString dateTimeText(const QDate &day, int hour = 0, int minute = 0)
{
    // The day as yyyy-MM-dd, then hour and minute zero-padded to two digits and zero seconds: hour
    // 7 and minute 5 give " 07:05:00" after the day.
    return day.toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(" %1:%2:00")
                 .arg(hour, 2, 10, QLatin1Char('0'))
                 .arg(minute, 2, 10, QLatin1Char('0'));
}

// ---- The fill -------------------------------------------------------------------------------

struct Product
{
    int sequencial;
};

struct Line
{
    // The line id written to linha_producao, numbered 1, 2, 3 across all companies.
    int id;
    int company;
    // Points into the static lineTemplates() vector.
    const LineTemplate *pattern;
    std::vector<int> familyProducts; // per family: first stage product's sequencial
};

class DemoBuilder
{
public:
    // Seeds m_random with options.seed; each Inserter names its table and the columns every add
    // must fill, in that order.
    DemoBuilder(bool server, const DemoOptions &options, const DemoProgress &progress)
        : m_server(server)
        , m_options(options)
        , m_progress(progress)
        , m_random(options.seed)
        , m_empresa(server, "velto_fis.empresa", {"codigo_empresa", "razao_social", "logotipo"})
        , m_permitida(server, "velto.empresas_permitidas", {"codigo_empresa"})
        , m_inconsistencia(server, "velto_fis.inconsistencia_contabilizacao",
                           {"codigo_empresa", "data", "chave", "especie", "documento",
                            "descricao_erro"})
        , m_linha(server, "velto_pcp.linha_producao",
                  {"id_linha_producao", "descricao", "codigo_empresa", "tipo_processo",
                   "possui_etapas_producao"})
        , m_processo(server, "velto_pcp.processo", {"id_processo", "descricao"})
        , m_linhaProcesso(server, "velto_pcp.linha_producao_processo",
                          {"id_linha_producao_processo", "id_linha_producao", "id_processo",
                           "sequencia", "agrupar"})
        , m_turno(server, "velto_pcp.turno_producao", {"id_turno_producao", "descricao"})
        , m_material(server, "velto_mat.material", {"codigo_material", "situacao"})
        , m_produto(server, "velto_ven.produto",
                    {"sequencial_produto", "codigo_produto", "descricao", "codigo_unidade_medida",
                     "codigo_material"})
        , m_tabela(server, "velto_pcp.tabela_pcp",
                   {"id_tabela_pcp", "codigo_empresa", "id_linha_producao", "data_programacao",
                    "data_encerramento"})
        , m_item(server, "velto_pcp.item_tabela_pcp",
                 {"id_item_tabela_pcp", "id_tabela_pcp", "sequencial_produto", "id_processo",
                  "quantidade_produzir"})
        , m_ordem(server, "velto_pcp.ordem_producao",
                  {"id_ordem_producao", "id_tabela_pcp", "id_processo", "quantidade",
                   "codigo_unidade_medida"})
        , m_lote(server, "velto_pcp.lote_entrada",
                 {"id_item_tabela_pcp", "sequencial_produto", "peso", "id_linha_producao",
                  "id_turno_producao"})
        , m_pesagem(server, "velto_pec.pesagem_desossa",
                    {"id_ordem_producao", "sequencial_produto", "peso", "id_turno_producao"})
    {}

    DemoSummary build()
    {
        // Without a last day in the options the fixed demoLastDay is used, so such a fill always
        // covers the same period.
        m_summary.lastDay = m_options.lastDay.isValid() ? m_options.lastDay : demoLastDay();
        // The period starts on the first of a month and counts lastDay's month as one of scale
        // months: scale 1 starts on the first of lastDay's month, scale 3 two months earlier.
        m_summary.firstDay = QDate(m_summary.lastDay.year(), m_summary.lastDay.month(), 1)
                                 .addMonths(-(m_options.scale - 1));
        // Catalogue first: production draws on the products, lines and templates it records.
        catalogue();
        production();
        // Sends each table's tail; on the server up to 999 rows a table may still be pending
        // before this.
        for (Inserter *inserter :
             {&m_empresa, &m_permitida, &m_inconsistencia, &m_linha, &m_processo, &m_linhaProcesso,
              &m_turno, &m_material, &m_produto, &m_tabela, &m_item, &m_ordem, &m_lote, &m_pesagem})
            inserter->flush();
        // Counts of rows added, all sent by now.
        m_summary.productionTables = m_tabela.count();
        m_summary.processOrders = m_ordem.count();
        m_summary.boningWeighings = m_pesagem.count();
        m_summary.entryLots = m_lote.count();
        return m_summary;
    }

private:
    int addProduct(const QString &description, int code)
    {
        // Sequencials run 1, 2, 3 in call order, and each product gets a material of its own
        // numbered 7000 plus the sequencial.
        const int sequencial = ++m_lastProduct;
        const int material = 7000 + sequencial;
        // Some materials are blocked: their products stay in the history but are no longer
        // offered for new reports.
        const bool blocked = m_random.chance(0.07) || sequencial % 47 == 0;
        // The chance is drawn for every product, before the modulo test, so the draw sequence does
        // not depend on which products are every 47th.
        m_material.add({material, QString::fromLatin1(blocked ? "B" : "A")});
        // Only descriptions holding "Cx " are counted in boxes; the rest, raw materials included,
        // in kilograms.
        const QString unit = description.contains(QLatin1StringView("Cx ")) ? QStringLiteral("CX")
                                                                            : QStringLiteral("KG");
        m_produto.add({sequencial, code, description, unit, material});
        ++m_summary.products;
        return sequencial;
    }

    void catalogue()
    {
        // Process ids are the array index plus one, matching the Process enum.
        for (int i = 0; i < int(std::size(processes)); ++i)
            m_processo.add({i + 1, QString::fromUtf8(processes[i].name)});
        m_turno.add({1, QStringLiteral("Manhã")});
        m_turno.add({2, QStringLiteral("Tarde")});
        m_turno.add({3, QStringLiteral("Noite")});

        // m_rawProducts maps each Raw to its product's sequencial.
        for (int raw = 0; raw < RawCount; ++raw)
            m_rawProducts[raw] = addProduct(QString::fromUtf8(rawNames[raw]), 1001 + raw);

        // Products of every family: one per process of its line, the packing process making
        // two packs; the same family makes the same products on every company's line.
        const auto &templates = lineTemplates();
        // Intermediate products take codes from 3001 on and packed ones from 5001 on, two at a
        // time.
        int intermediateCode = 3001;
        int finalCode = 5001;
        m_familyStages.resize(templates.size());
        for (size_t t = 0; t < templates.size(); ++t) {
            const LineTemplate &pattern = templates[t];
            for (const Family &family : pattern.families) {
                std::vector<std::vector<int>> stages;
                // One entry per step, in step order, so industrialisedTable can index the stages
                // by step: the packing step holds two products, every other step one.
                for (const auto &[process, group] : pattern.steps) {
                    Q_UNUSED(group)
                    const QString name = QString::fromUtf8(family.name);
                    if (process == Embalagem) {
                        stages.push_back({addProduct(name + QLatin1Char(' ')
                                                         + QString::fromUtf8(family.packs[0]),
                                                     finalCode),
                                          addProduct(name + QLatin1Char(' ')
                                                         + QString::fromUtf8(family.packs[1]),
                                                     finalCode + 1)});
                        finalCode += 2;
                    } else {
                        stages.push_back(
                            {addProduct(QString::fromUtf8(processInfo(process).stageProduct)
                                            .arg(name),
                                        intermediateCode++)});
                    }
                }
                m_familyStages[t].push_back(stages);
            }
        }
        // Frozen cut products follow the cuts' order, so boningTable finds cut c's frozen product
        // at m_frozenCuts[c].
        for (const auto &[cut, share] : cuts) {
            Q_UNUSED(share)
            m_frozenCuts.push_back(
                addProduct(QString::fromUtf8(rawNames[cut]) + QStringLiteral(" Congelado"),
                           intermediateCode++));
        }

        // Two or three companies, drawn after the products, which therefore never depend on the
        // count.
        const int companyCount = int(m_random.between(2, 3));
        m_summary.companies = companyCount;
        // Two companies run fewer lines; bigger batches keep the plant at its size.
        m_batchFactor = companyCount == 2 ? 1.9 : 1.5;
        int lineId = 0;
        int lineProcessId = 0;
        // Company c takes catalogue entry c and code c + 1.
        for (int c = 0; c < companyCount; ++c) {
            const CompanyInfo &info = companyCatalogue[c];
            const int code = c + 1;
            m_empresa.add({code, QString::fromUtf8(info.name), logo(c, info.colour)});
            // With three companies the session may see only the first two.
            if (companyCount == 2 || c < 2)
                m_permitida.add({code});
            for (Template t : info.lines) {
                const LineTemplate &pattern = templates[size_t(t)];
                Line line{++lineId, code, &pattern, {}};
                m_linha.add({line.id, QString::fromUtf8(pattern.name), code,
                             QString::fromLatin1(pattern.kind), pattern.stages});
                int sequence = 0;
                for (const auto &[process, group] : pattern.steps) {
                    // Sequences go 10, 20, 30 in step order.
                    sequence += 10;
                    m_linhaProcesso.add({++lineProcessId, line.id, int(process), sequence, group});
                }
                // m_lines and m_lineTemplate stay parallel: entry l of the second is the template
                // index of line l, which industrialisedTable needs to find the family stages.
                m_lines.push_back(line);
                m_lineTemplate.push_back(int(t));
            }
        }
        // On the server inconsistency rows belong to the session that wrote them, and the
        // demo's session ends here: rows it left would be nobody's.
        for (int i = 0; i < (m_server ? 0 : 3); ++i) {
            // Company 1 on the last three days of the period, each row's key and document number
            // stepping with i.
            m_inconsistencia.add({1, dateTimeText(m_summary.lastDay.addDays(-i)), 90001 + i,
                                  QStringLiteral("NF"), QString::number(48211 + i * 7),
                                  QStringLiteral("Conta contábil não informada para a "
                                                 "operação 510%1")
                                      .arg(i + 1)});
        }
    }

    // Splits a weight into pieces of the given size range; the last piece takes what is left.
    std::vector<double> pieces(double total, double low, double high)
    {
        // With low 14, high 34 and a total of 50: a draw of 30 leaves 20, not below 7, so 30 is
        // kept; a draw of 25 would leave −5, below 7, so the last piece is the 20 left. The pieces
        // add up to the total rounded to hundredths; a total of 0 or less gives none.
        std::vector<double> result;
        double left = kilograms(total);
        while (left > 0.0) {
            const double piece = kilograms(m_random.real(low, high));
            // The last piece takes the remainder rather than leave one under half the smallest
            // size, so it can reach high plus half of low.
            if (left - piece < low * 0.5) {
                result.push_back(kilograms(left));
                break;
            }
            result.push_back(piece);
            left = kilograms(left - piece);
        }
        return result;
    }

    QVariant shiftOr(int shift, double missing = 0.03)
    {
        // The chance is drawn even when the shift is kept; a missing shift is written as a null
        // integer, in 3% of rows by default.
        return m_random.chance(missing) ? QVariant(QMetaType(QMetaType::Int)) : QVariant(shift);
    }

    double yieldOf(int process)
    {
        const ProcessInfo &info = processInfo(process);
        // Uniform in the process's range; Cozimento, for one, draws within 0.84–0.94.
        double yield = m_random.real(info.lowYield, info.highYield);
        // Now and then a run goes wrong, or the scale was not zeroed.
        if (m_random.chance(0.04))
            yield *= m_random.chance(0.5) ? m_random.real(0.60, 0.85) : m_random.real(1.08, 1.20);
        return yield;
    }

    // One process run of a production table: its process orders weigh the inputs, its item
    // receives the lots of what came out. Returns the weight produced.
    double stage(int table, const Line &line, int process, int product,
                 const std::vector<std::pair<int, double>> &inputs, bool withoutProcess)
    {
        // Input is the sum of this stage's input weights.
        double input = 0.0;
        for (const auto &[inputProduct, weight] : inputs) {
            Q_UNUSED(inputProduct)
            input += weight;
        }
        const double yield = yieldOf(process);
        const ProcessInfo &info = processInfo(process);
        // The midpoint of the range: the yield the item's planned quantity assumes, while the
        // output uses the drawn one.
        const double expected = (info.lowYield + info.highYield) / 2.0;

        // Two orders only for inputs over 1,200 kg, then one time in four; the && draws the chance
        // only past 1,200 kg.
        const int orders = input > 1200.0 && m_random.chance(0.25) ? 2 : 1;
        std::vector<int> shifts;
        for (int o = 0; o < orders; ++o) {
            const int order = ++m_lastOrder;
            const int shift = int(m_random.between(1, 3));
            shifts.push_back(shift);
            // Each order is programmed for its share of the input within ±5%, rounded to whole
            // kilograms: 1,500 kg in two orders gives about 750 each.
            const double programmed = std::round(input / orders * m_random.real(0.95, 1.05));
            m_ordem.add({order, table, process, programmed, QStringLiteral("KG")});
            for (const auto &[inputProduct, weight] : inputs) {
                // Every input is weighed on every order, its share split into pieces of 14–34 kg
                // under that order's shift.
                for (double piece : pieces(weight / orders, 14.0, 34.0))
                    m_pesagem.add({order, inputProduct, piece, shiftOr(shift)});
            }
        }

        const int item = ++m_lastItem;
        // Planned output: input times the midpoint yield within ±3%, rounded to tens; 1,000 kg
        // into Cozimento, midpoint 0.89, plans about 890 kg.
        const double toProduce = std::round(input * expected * m_random.real(0.97, 1.03) / 10.0)
                                 * 10.0;
        // A loose item gets a null process in place of this stage's.
        m_item.add({item, table, product,
                    withoutProcess ? QVariant(QMetaType(QMetaType::Int)) : QVariant(process),
                    toProduce});
        // The output uses the drawn yield, so it strays from the plan by as much as that draw
        // strays from the midpoint.
        const double output = kilograms(input * yield);
        for (double piece : pieces(output, 12.0, 30.0)) {
            // Each lot takes the shift of one of the stage's orders, drawn anew per lot.
            const int shift = shifts[size_t(m_random.between(0, qint64(shifts.size()) - 1))];
            m_lote.add({item, product, piece, line.id, shiftOr(shift)});
        }
        return output;
    }

    // A production table of an industrialised line makes one family through all the line's
    // processes, each process weighing what the one before it produced.
    void industrialisedTable(int table, const Line &line, int templateIndex)
    {
        const LineTemplate &pattern = *line.pattern;
        // One family per table, drawn among the line's families.
        const int familyIndex = int(m_random.between(0, qint64(pattern.families.size()) - 1));
        const Family &family = pattern.families[size_t(familyIndex)];
        const auto &stages = m_familyStages[size_t(templateIndex)][size_t(familyIndex)];
        // The batch before the recipe split, scaled by the batch factor: 500–1,500 kg becomes
        // 750–2,250 kg with three companies.
        const double batch = m_random.real(500.0, 1500.0) * m_batchFactor;
        std::vector<std::pair<int, double>> inputs;
        for (const auto &[raw, share] : family.recipe)
            inputs.push_back({m_rawProducts[raw], kilograms(batch * share)});
        // On lines without production stages some items are recorded without a process.
        const bool looseItem = pattern.stages == 0 && m_random.chance(0.1);
        for (size_t s = 0; s < pattern.steps.size(); ++s) {
            const std::vector<int> &made = stages[s];
            // The packing step picks one of its two packs; every other step has one product.
            const int product = made[size_t(m_random.between(0, qint64(made.size()) - 1))];
            const double output = stage(table, line, pattern.steps[s].first, product, inputs,
                                        looseItem && s + 1 == pattern.steps.size());
            // What this step made is the whole input of the next.
            inputs = {{product, output}};
        }
    }

    // A boning table: one order weighs half carcasses, and one item per cut receives its lots.
    void boningTable(int table, const Line &line)
    {
        const int order = ++m_lastOrder;
        // Boning runs on the first two shifts only.
        const int shift = int(m_random.between(1, 2));
        double carcasses = 0.0;
        const int count = int(m_random.between(20, 45));
        for (int i = 0; i < count; ++i) {
            const double piece = kilograms(m_random.real(38.0, 52.0));
            carcasses += piece;
            m_pesagem.add({order, m_rawProducts[MeiaCarcaca], piece, shiftOr(shift)});
        }
        // The order is programmed for the carcass weight rounded to hundreds.
        m_ordem.add({order, table, int(Desossa), std::round(carcasses / 100.0) * 100.0,
                     QStringLiteral("KG")});
        // One yield for all the table's cuts.
        const double yield = yieldOf(Desossa);
        for (size_t c = 0; c < std::size(cuts); ++c) {
            const auto &[cut, share] = cuts[c];
            const int item = ++m_lastItem;
            const int product = m_rawProducts[cut];
            // The cut shares add up to 0.91, so dividing by it makes the cuts together weigh
            // carcasses × yield: 2,000 kg of carcasses at 0.78 gives the Pernil item 2,000 × 0.22
            // × 0.78 / 0.91 ≈ 377.14 kg.
            const double output = kilograms(carcasses * share * yield / 0.91);
            // The planned quantity leaves the yield out: the carcass share rounded to tens.
            m_item.add(
                {item, table, product, int(Desossa), std::round(carcasses * share / 10.0) * 10.0});
            for (double piece : pieces(output, 15.0, 30.0))
                m_lote.add({item, product, piece, line.id, shiftOr(shift)});
            // Part of the cuts goes to the freezer the same day.
            if (m_random.chance(0.4))
                stage(table, line, Congelamento, m_frozenCuts[c], {{product, output}}, false);
        }
    }

    void production()
    {
        const QDate first = m_summary.firstDay;
        const QDate last = m_summary.lastDay;
        // Days in the period, both ends included, for the progress figure.
        const qint64 days = first.daysTo(last) + 1;
        // −1 / 10 is 0 in C++, so the first report comes when the percentage reaches 10.
        int reported = -1;
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            // No tables on Sundays, though the progress still counts them.
            if (day.dayOfWeek() != Qt::Sunday) {
                for (size_t l = 0; l < m_lines.size(); ++l) {
                    const Line &line = m_lines[l];
                    const QLatin1StringView kind(line.pattern->kind);
                    // Slaughter lines are in the catalogue but get no tables.
                    if (kind == QLatin1StringView("A"))
                        continue;
                    // An industrialised line runs two tables on about a third of its days; the &&
                    // keeps the draw off the other lines.
                    const int tables = kind == QLatin1StringView("I") && m_random.chance(0.35) ? 2
                                                                                               : 1;
                    for (int t = 0; t < tables; ++t) {
                        const int table = ++m_lastTable;
                        // A null text leaves the table open.
                        QVariant closed(QMetaType(QMetaType::QString));
                        // Tables of the last days may still be open.
                        if (day.daysTo(last) >= 2 || m_random.chance(0.4)) {
                            // Closed zero to two days after the day of programming, between 13:00
                            // and 23:59.
                            closed = dateTimeText(day.addDays(m_random.between(0, 2)),
                                                  int(m_random.between(13, 23)),
                                                  int(m_random.between(0, 59)));
                        }
                        // Programmed at midnight of the day.
                        m_tabela.add({table, line.company, line.id, dateTimeText(day), closed});
                        if (kind == QLatin1StringView("I"))
                            industrialisedTable(table, line, m_lineTemplate[l]);
                        else
                            boningTable(table, line);
                    }
                }
            }
            // Share of days done, Sundays included; a report goes out only when it enters a new
            // band of ten.
            const int percent = int((first.daysTo(day) + 1) * 100 / days);
            if (m_progress && percent / 10 != reported / 10) {
                reported = percent;
                m_progress(percent);
            }
        }
    }

    const bool m_server;
    DemoOptions m_options;
    DemoProgress m_progress;
    Random m_random;
    // Its period is set first in build and its counts last; catalogue adds the products and
    // companies in between.
    DemoSummary m_summary;

    Inserter m_empresa;
    Inserter m_permitida;
    Inserter m_inconsistencia;
    Inserter m_linha;
    Inserter m_processo;
    Inserter m_linhaProcesso;
    Inserter m_turno;
    Inserter m_material;
    Inserter m_produto;
    Inserter m_tabela;
    Inserter m_item;
    Inserter m_ordem;
    Inserter m_lote;
    Inserter m_pesagem;

    // 1.9 with two companies, 1.5 with three; set in catalogue before any batch is drawn.
    double m_batchFactor = 1.0;
    int m_lastProduct = 0;
    int m_lastTable = 0;
    int m_lastItem = 0;
    int m_lastOrder = 0;
    // Product sequencial per Raw value, set in catalogue.
    int m_rawProducts[RawCount] = {};
    std::vector<int> m_frozenCuts;
    // Per line template, per family, per step: the products that step makes.
    std::vector<std::vector<std::vector<std::vector<int>>>> m_familyStages;
    std::vector<Line> m_lines;
    // Template index per entry of m_lines.
    std::vector<int> m_lineTemplate;
};

} // namespace

QDate demoLastDay()
{
    // A fixed day, so a fill without a last day covers the same period on every run.
    return QDate(2026, 11, 30);
}

DemoSummary fillDemoPlant(QSqlDatabase &database, const DemoOptions &options,
                          const DemoProgress &progress)
{
    // Scale is the number of months in the period; the check runs before anything touches the
    // database.
    if (options.scale < 1)
        throw db::DatabaseError(QStringLiteral("The demo plant's scale must be 1 or more"));
    // Declared before every query and the transaction on demoConnection below, so it outlives them
    // all; each of them runs on the caller's database.
    const LentConnection lent(database);
    {
        // Scoped so the count query is gone before the fill starts.
        db::Query count(demoConnection);
        count.setSql(QStringLiteral("SELECT COUNT(*) FROM velto_fis.empresa"));
        count.open();
        // Only an empty company table lets the fill go on; nothing has been written when this
        // throws.
        if (count.field(0).asInteger() > 0) {
            throw db::DatabaseError(QStringLiteral(
                "The plant already holds companies; the demo plant goes only into an empty one"));
        }
    }
    // Decides every Inserter's batch size and whether the inconsistency rows are written.
    const bool server = isServer(database);
    DemoSummary summary;
    {
        // Every row of the fill goes in this one transaction. The builder is a temporary whose
        // queries are gone before commit, and an exception from build skips the commit.
        db::Transaction transaction(demoConnection);
        summary = DemoBuilder(server, options, progress).build();
        transaction.commit();
    }
    // The server plans the yield queries from its statistics; a fresh load has none yet. A
    // statement the server cannot prepare: it goes as it is, not through a query.
    if (server)
        runSqlStatement(database, QStringLiteral("ANALYZE"));
    return summary;
}

} // namespace plant
