/*
 * Keeps a report's groups and bands in print order, finds elements by name across those bands, and
 * refuses the before-print hook when no pipeline is set.
 */
#include "platform/report/model/Report.h"

#include "platform/report/model/DataPipeline.h"
#include "platform/report/model/Group.h"
#include "platform/report/model/ReportError.h"

#include <QCoreApplication>

namespace report {

Report::Report(QObject *parent)
    : QObject(parent)
{}

Report::~Report() = default;

Group *Report::addGroup(const QString &field)
{
    // The group is appended last, so it nests inside every earlier group.
    m_groups.push_back(std::make_unique<Group>(field));
    return m_groups.back().get();
}

QList<Band *> Report::bands() const
{
    // The non-const accessors hand out Band pointers, so the const_cast lets a const report list
    // them.
    auto *self = const_cast<Report *>(this);
    QList<Band *> list{self->header()};
    for (const auto &group : m_groups)
        list.append(group->header());
    list.append(self->detail());
    // Footers are walked in reverse, so the innermost group closes first.
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        list.append((*it)->footer());
    list.append(self->summary());
    list.append(self->footer());
    return list;
}

Element *Report::findElement(const QString &name) const
{
    const QList<Band *> all = bands();
    for (Band *band : all) {
        // The first band in print order that holds the name wins.
        if (Element *element = band->element(name))
            return element;
    }
    return nullptr;
}

void Report::runBeforePrint()
{
    if (!m_pipeline)
        throw ReportError(tr("O relatório não tem dados ligados."));
    Q_EMIT beforePrint();
}

} // namespace report
