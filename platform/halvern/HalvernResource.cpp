/*
 * Builds the shared menu list on the first call to share; the outer loop over aspects sets the
 * list's order.
 */
#include "halvern/HalvernResource.h"

#include "halvern/MenuStyles.h"

HalvernResource& HalvernResource::share()
{
    static HalvernResource resource;
    return resource;
}

HalvernResource::HalvernResource()
{
    for (int aspect = 0; aspect < 2; ++aspect)
        for (const halvern::MenuStyle& style : halvern::builtInMenuStyles())
            menus_.push_back(std::make_shared<DVDMenu>(style, aspect));
}
