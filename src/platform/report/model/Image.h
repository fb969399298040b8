#pragma once

#include "platform/report/model/Element.h"

#include <QImage>

namespace report {

// A picture stretched to its box without keeping its proportions. An empty picture prints
// nothing. The same picture on every page is stored once in the pages and in a PDF.
class Image : public Element
{
public:
    explicit Image(const QString &name)
        : Element(name)
    {}
    Kind kind() const override { return Kind::Image; }

    QImage picture() const { return m_picture; }
    void setPicture(const QImage &picture) { m_picture = picture; }

private:
    QImage m_picture;
};

} // namespace report
