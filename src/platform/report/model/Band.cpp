/*
 * Keeps a band's elements in the order they were added, owned by the band; the lookups hand out
 * raw pointers that stay valid while the band lives.
 */
#include "platform/report/model/Band.h"

namespace report {

Band::Band(Kind kind, Group *group)
    : m_kind(kind)
    , m_group(group)
{}

Band::~Band() = default;

QList<Element *> Band::elements() const
{
    QList<Element *> list;
    list.reserve(qsizetype(m_elements.size()));
    for (const auto &element : m_elements)
        list.append(element.get());
    return list;
}

Element *Band::element(const QString &name) const
{
    for (const auto &element : m_elements) {
        // The first element with that name is returned, since adopt() does not reject duplicate
        // names.
        if (element->name() == name)
            return element.get();
    }
    return nullptr;
}

void Band::adopt(std::unique_ptr<Element> element)
{
    element->m_band = this;
    m_elements.push_back(std::move(element));
}

} // namespace report
