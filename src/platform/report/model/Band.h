#pragma once

#include "platform/report/model/Element.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace report {

class Group;

// A horizontal strip of a report with a fixed height in millimetres, holding elements.
// The band owns its elements.
class Band
{
public:
    enum class Kind { Header, Footer, GroupHeader, GroupFooter, Detail, Summary };

    explicit Band(Kind kind, Group *group = nullptr);
    ~Band();

    Kind kind() const { return m_kind; }
    Group *group() const { return m_group; } // for group header and footer bands

    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Makes an element of type T (Label, DataText, SumText, Line, Rectangle, Image) in this
    // band, after the ones already there: later elements are drawn over earlier ones.
    template<typename T, typename... Args>
    T *add(const QString &name, Args &&...args)
    {
        auto element = std::make_unique<T>(name, std::forward<Args>(args)...);
        T *raw = element.get();
        adopt(std::move(element));
        return raw;
    }

    QList<Element *> elements() const;
    Element *element(const QString &name) const; // nullptr when there is none

private:
    Q_DISABLE_COPY(Band)
    void adopt(std::unique_ptr<Element> element);

    Kind m_kind;
    Group *m_group;
    double m_height = 0;
    bool m_visible = true;
    std::vector<std::unique_ptr<Element>> m_elements;
};

} // namespace report
