#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>

namespace yield {

// The programmed input of what a production table made, from the input rows of the single-
// process data set. A row's programmed weight is the quantity of the process orders that weighed
// its product, so a process order's quantity stands on the row of every product weighed on it:
// added up it would count once per weighed product (a stage weighing meat, fat and spice would
// plan three times its input, and its planned yield read a third). What a product made on a table
// was planned to take is the largest programmed weight among its input rows (the product that
// every order weighed carries all their quantities); a group's planned input adds those up.
class YieldPlannedInput
{
public:
    // An input row of the product `made` (its CODIGO_PRODUTO_FILTRO; per table, or the tables
    // of the period together when the data set is accumulated).
    void add(const QString &made, double programmed)
    {
        const auto found = m_indexOf.constFind(made);
        if (found == m_indexOf.constEnd()) {
            m_indexOf.insert(made, m_largest.size());
            m_largest.append(programmed);
        } else {
            double &largest = m_largest[found.value()];
            largest = std::max(largest, programmed);
        }
    }

    // Added in the order the products first came, so that the same rows give the same sum.
    double total() const
    {
        double sum = 0;
        for (double largest : m_largest)
            sum += largest;
        return sum;
    }

private:
    QHash<QString, qsizetype> m_indexOf;
    QList<double> m_largest;
};

} // namespace yield
