/*
 * Ties the class name strings in archives to the C++ types they stand for, one registry entry per
 * type. It runs its list a single time per process, however many callers ask. A new archivable
 * model type needs its include and an entry here.
 */
#include "model/items/ModelArchiveClasses.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/items/FilterItem.h"
#include "model/items/ImageCropItem.h"
#include "model/items/MaskItem.h"
#include "model/items/MotionItem.h"
#include "model/items/MotionStatusItem.h"
#include "model/items/PhotoLineItem.h"
#include "model/items/PhotoLineItemImage.h"
#include "model/items/PhotoLineItemText.h"
#include "model/items/PhotoLineItemVideo.h"
#include "model/items/SlideLineItem.h"
#include "model/items/SlideshowBGItem.h"
#include "model/items/SlideshowItem.h"
#include "model/items/TemplateItem.h"
#include "model/items/TextItem.h"
#include "model/items/TextLineItem.h"
#include "model/items/TransitionItem.h"

#include <mutex>

void registerModelArchiveClasses()
{
    // Callers that arrive during the first run wait until the list is complete, so none returns
    // with a half-filled registry. If a registration throws, the flag stays unset and the next
    // call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        KeyedClassRegistry::registerClass<TransitionItem>(QStringLiteral("TransitionItem"));
        KeyedClassRegistry::registerClass<MotionItem>(QStringLiteral("MotionItem"));
        KeyedClassRegistry::registerClass<FilterItem>(QStringLiteral("FilterItem"));
        // The string has to equal what the type's archiveClassName() returns, as "MaskItem" does
        // for MaskItem. It is part of the stored format, so renaming a C++ class must leave it
        // alone.
        KeyedClassRegistry::registerClass<MaskItem>(QStringLiteral("MaskItem"));
        KeyedClassRegistry::registerClass<MotionStatusItem>(QStringLiteral("MotionStatusItem"));
        KeyedClassRegistry::registerClass<ImageCropItem>(QStringLiteral("ImageCropItem"));
        KeyedClassRegistry::registerClass<SlideshowItem>(QStringLiteral("SlideshowItem"));
        KeyedClassRegistry::registerClass<SlideshowBGItem>(QStringLiteral("SlideshowBGItem"));
        KeyedClassRegistry::registerClass<TextItem>(QStringLiteral("TextItem"));
        KeyedClassRegistry::registerClass<TemplateItem>(QStringLiteral("TemplateItem"));
        KeyedClassRegistry::registerClass<TextLineItem>(QStringLiteral("TextLineItem"));
        // The photo line kinds are registered beside PhotoLineItem under their own names, since an
        // entry ties a name to exactly one type.
        KeyedClassRegistry::registerClass<PhotoLineItem>(QStringLiteral("PhotoLineItem"));
        KeyedClassRegistry::registerClass<PhotoLineItemImage>(QStringLiteral("PhotoLineItemImage"));
        KeyedClassRegistry::registerClass<PhotoLineItemVideo>(QStringLiteral("PhotoLineItemVideo"));
        KeyedClassRegistry::registerClass<PhotoLineItemText>(QStringLiteral("PhotoLineItemText"));
        KeyedClassRegistry::registerClass<SlideLineItem>(QStringLiteral("SlideLineItem"));
    });
}
