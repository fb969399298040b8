#include "platform/report/SharedResources.h"

#include "platform/report/PageRenderer.h"
#include "platform/report/TextMeasure_p.h"

namespace report {

void releaseSharedResources()
{
    // The cached glyphs were shaped with the substituted faces: they go first.
    PageRenderer::releaseShapeCache();
    TextMeasure::removeFontSubstitutions();
}

} // namespace report
