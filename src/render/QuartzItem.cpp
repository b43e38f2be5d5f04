/*
 * Takes its arguments by value and moves them into the members, so the strings, image, map and
 * shared composition pointers are not copied a second time.
 */
#include "render/QuartzItem.h"

QuartzItem::QuartzItem(int type, std::shared_ptr<const QCComposition> composition,
                       std::shared_ptr<const QCComposition> compositionIndexs, QString name, QImage thumbnail,
                       double bestDuration, QVariantMap information)
    : m_enumQuartzType(type), m_oComposition(std::move(composition)),
      m_oCompositionIndexs(std::move(compositionIndexs)), m_strQuartzName(std::move(name)),
      m_imgThumbnailImage(std::move(thumbnail)), m_dBestDuration(bestDuration), m_dicInformation(std::move(information))
{
}
