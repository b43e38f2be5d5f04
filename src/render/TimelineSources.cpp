/*
 * Takes an entry's length from the model its kind flag selects, as isNull() does.
 */
#include "render/TimelineSources.h"

#include "model/items/PhotoLineItem.h"
#include "model/items/SlideLineItem.h"

double PhotoTemplateEntry::renderDuration() const
{
    if (isSinglePhotoTemplate_)
        return photoLineItem ? photoLineItem->renderDuration() : 0;
    return slideLineItem ? slideLineItem->renderDuration() : 0;
}
