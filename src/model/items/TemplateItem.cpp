/*
 * Builds a template record from defaults or from an archive and writes it back under the same four
 * keys, so the decoding constructor and encodeWithCoder must change together.
 */
#include "model/items/TemplateItem.h"

#include "foundation/KeyedUnarchiver.h"

TemplateItem::TemplateItem() : m_dDuration(6)
{
    // Supplies the two move times, which the initializer list leaves at 0.
    standardize();
}

TemplateItem::TemplateItem(KeyedUnarchiver& coder)
{
    m_strTemplateName = coder.decodeString(QStringLiteral("TI_TemplateName"));
    m_dDuration = coder.decodeDouble(QStringLiteral("TI_Duration"));
    m_dMoveInDuration = coder.decodeDouble(QStringLiteral("TI_MoveInDuration"));
    m_dMoveOutDuration = coder.decodeDouble(QStringLiteral("TI_MoveOutDuration"));
}

void TemplateItem::standardize()
{
    // std::mutex is not recursive, so a caller must not already hold this record's lock.
    std::lock_guard<std::mutex> lock(recordMutex());
    m_dMoveInDuration = 1;
    m_dMoveOutDuration = 1;
}

void TemplateItem::encodeWithCoder(KeyedArchiver& coder)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    coder.encodeString(QStringLiteral("TI_TemplateName"), m_strTemplateName);
    coder.encodeDouble(QStringLiteral("TI_Duration"), m_dDuration);
    coder.encodeDouble(QStringLiteral("TI_MoveInDuration"), m_dMoveInDuration);
    coder.encodeDouble(QStringLiteral("TI_MoveOutDuration"), m_dMoveOutDuration);
}
