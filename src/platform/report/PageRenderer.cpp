#include "platform/report/PageRenderer.h"

#include "platform/report/Document.h"

#include <QPainter>

namespace report {

void PageRenderer::render(QPainter &, const Document &, int, double)
{
}

} // namespace report
