#pragma once

#include <QDate>
#include <QSqlDatabase>

#include <functional>

namespace plant {

// The last day of production of a demo plant made without a last day of its own; tests and
// benchmarks keep to it, so that their plants are the same on every day.
QDate demoLastDay();

// What a demo plant is made from: the scale (about scale × 100,000 boning weighings, one month
// of production per unit of scale), the seed that makes it the same every time, and its last
// day of production: the plant covers that day's month up to that day and the scale - 1 months
// before it.
struct DemoOptions
{
    int scale = 1;
    quint64 seed = 1;
    QDate lastDay = demoLastDay();
};

// What went into the demo plant.
struct DemoSummary
{
    int companies = 0;
    int products = 0;
    qint64 productionTables = 0;
    qint64 processOrders = 0;
    qint64 boningWeighings = 0;
    qint64 entryLots = 0;
    QDate firstDay;
    QDate lastDay;
};

// Called now and then with the share done, 0 to 100.
using DemoProgress = std::function<void(int percent)>;

// Fills an initialised, empty plant with a plausible one: companies with logos, permitted
// companies, industrialised and other lines, single processes and groups, shifts, materials,
// products and months of production. One transaction: on failure nothing is left behind.
// Throws db::DatabaseError, also when the plant already holds companies.
DemoSummary fillDemoPlant(QSqlDatabase &database, const DemoOptions &options,
                          const DemoProgress &progress = {});

} // namespace plant
