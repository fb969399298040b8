#include "platform/report/SharedResources.h"

#include "platform/report/fill/TextMeasure_p.h"
#include "platform/report/pages/PageRenderer.h"

namespace report {

void releaseSharedResources()
{
    // The cached glyphs were shaped with the substituted faces: they go first.
    PageRenderer::releaseShapeCache();
    TextMeasure::removeFontSubstitutions();
}

} // namespace report
