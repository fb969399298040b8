#pragma once

#include <QList>

#include <algorithm>
#include <utility>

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
    // An input row of the product coded `made` (its CODIGO_PRODUTO_FILTRO; per table, or the
    // tables of the period together when the data set is accumulated).
    void add(double made, double programmed)
    {
        // A table makes a handful of products: a look along them beats any index.
        for (auto &[product, largest] : m_largest) {
            if (product == made) {
                largest = std::max(largest, programmed);
                return;
            }
        }
        m_largest.append({made, programmed});
    }

    // Added in the order the products first came, so that the same rows give the same sum.
    double total() const
    {
        double sum = 0;
        for (const auto &[product, largest] : m_largest)
            sum += largest;
        return sum;
    }

private:
    QList<std::pair<double, double>> m_largest; // product made, its largest programmed input
};

} // namespace yield
