/*
 * Creates a transition record, reads it from an archive and writes it back under the same three
 * keys, so a key changed on one side must change on the other.
 */
#include "model/items/TransitionItem.h"

#include "foundation/KeyedUnarchiver.h"

TransitionItem::TransitionItem() : m_dDuration(3), m_bBeUsed(true)
{
}

TransitionItem::TransitionItem(KeyedUnarchiver& coder)
{
    m_strTransitionName = coder.decodeString(QStringLiteral("TI_TransitionName"));
    m_dDuration = coder.decodeDouble(QStringLiteral("TI_Duration"));
    m_bBeUsed = coder.decodeBool(QStringLiteral("TI_BeUsed"));
}

void TransitionItem::encodeWithCoder(KeyedArchiver& coder)
{
    // One lock covers the three writes, so the archive gets a single state of the record.
    std::lock_guard<std::mutex> lock(recordMutex());
    coder.encodeString(QStringLiteral("TI_TransitionName"), m_strTransitionName);
    coder.encodeDouble(QStringLiteral("TI_Duration"), m_dDuration);
    coder.encodeBool(QStringLiteral("TI_BeUsed"), m_bBeUsed);
}
