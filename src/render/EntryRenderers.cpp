/*
 * Binds each rendering interface to its concrete controller, so callers can own one without
 * including the controller headers.
 */
#include "render/EntryRenderers.h"

#include "render/SlideshowRenderController.h"
#include "render/UnionRenderController.h"

std::unique_ptr<SingleSlideRendering> makeSingleSlideRendering()
{
    return std::make_unique<UnionRenderController>();
}
std::unique_ptr<SlideshowRendering> makeSlideshowRendering()
{
    return std::make_unique<SlideshowRenderController>();
}
