/*
 * Holds a caption's data and turns each change into the calls that others depend on. Times flow
 * into the caption as a render duration, frame and state changes go to the view through hooks, and
 * choices and drops go to the track through the delegate. Each of these receivers may be absent,
 * and the call is then skipped. The methods that hand the item itself to the track use
 * shared_from_this, so the item must be owned by a shared_ptr by then.
 */
#include "timeline/TextItemModel.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/items/TextLineItem.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kTextItemData = QStringLiteral("TextItemData");
const QString kTextItemStartTime = QStringLiteral("TextItemStartTime");
const QString kTextItemEndTime = QStringLiteral("TextItemEndTime");
// The item's place on the track, which the record carries with it.
const QString kFrameX = QStringLiteral("FrameX");
const QString kFrameY = QStringLiteral("FrameY");
const QString kFrameWidth = QStringLiteral("FrameWidth");
const QString kFrameHeight = QStringLiteral("FrameHeight");

// A stored number, not finite read as 0, held to 0..max.
double bounded(double v, double max)
{
    // The finite test comes first because clamp would let a NaN through.
    return std::isfinite(v) ? std::clamp(v, 0.0, max) : 0.0;
}

} // namespace

TextItemModel::TextItemModel(KeyedUnarchiver& coder)
{
    m_textLineItem = coder.decodeObject<TextLineItem>(kTextItemData);
    const double start = bounded(coder.decodeDouble(kTextItemStartTime), kMaxSeconds);
    const double end = bounded(coder.decodeDouble(kTextItemEndTime), kMaxSeconds);
    m_startTime = static_cast<float>(start);
    // A record with start 8 and end 5 is read as 8 to 8, an empty span rather than a negative one.
    m_endTime = static_cast<float>(std::max(start, end));
    // The height is not taken from the record: an item is kItemHeight high on reading.
    m_frame = makeRect(bounded(coder.decodeDouble(kFrameX), kMaxPixels),
                       bounded(coder.decodeDouble(kFrameY), kMaxPixels),
                       bounded(coder.decodeDouble(kFrameWidth), kMaxPixels), kItemHeight);
}

TextItemModel::~TextItemModel() = default;

void TextItemModel::loadTextFromString(const QString& text)
{
    setTextLineItem(TextLineItem::itemWithText(text));
}

// Changes the caption without telling the track. applyDroppedTemplate is the path that also
// reports a project change.
void TextItemModel::setTextTemplateDicInfo(const QVariantMap& info)
{
    if (m_textLineItem)
        m_textLineItem->updateTheInfoDic(info);
}

void TextItemModel::setTextLineItem(std::shared_ptr<TextLineItem> item)
{
    m_textLineItem = std::move(item);
    display();
}

QString TextItemModel::strText_() const
{
    return m_textLineItem ? m_textLineItem->textContent() : QStringLiteral("Add Text Here");
}

void TextItemModel::setStartTime_(float seconds)
{
    if (!std::isfinite(seconds))
        return;
    m_startTime = seconds;
    updateRenderDuration();
}

void TextItemModel::setEndTime_(float seconds)
{
    if (!std::isfinite(seconds))
        return;
    m_endTime = seconds;
    updateRenderDuration();
}

void TextItemModel::updateRenderDuration()
{
    if (!m_textLineItem)
        return;
    // Start and end are set one at a time, so the start can pass the end for a moment. Moving 2..5
    // to 6..9 start first gives a duration of 0, then 3 once the end follows.
    const double span = double(m_endTime) - double(m_startTime);
    m_textLineItem->setRenderDuration(std::isfinite(span) ? std::max(0.0, span) : 0.0);
}

void TextItemModel::setIsAccept_(bool accept)
{
    // Returning on an unchanged flag spares a redraw, so callers may clear it freely.
    if (m_isAccept == accept)
        return;
    m_isAccept = accept;
    display();
}

void TextItemModel::setFrame(const Rect& frame)
{
    m_frame = frame;
    // Called after m_frame is stored, because the view's hook reads the frame back from the model.
    if (m_frameHook)
        m_frameHook();
}

void TextItemModel::commandChooseTheItem()
{
    if (m_delegate)
        m_delegate->textItemCommandChoose(shared_from_this());
}

void TextItemModel::shiftChooseTheItem()
{
    if (m_delegate)
        m_delegate->textItemShiftChoose(shared_from_this());
}

void TextItemModel::reportChoiceToContainer(bool chosen)
{
    // A null item tells the track that the choice was taken away.
    if (m_delegate)
        m_delegate->chooseTextItem(chosen ? shared_from_this() : nullptr);
}

bool TextItemModel::canAcceptTemplate(const QVariantMap& info) const
{
    return m_textLineItem && m_textLineItem->canAcceptInfoDic(info);
}

bool TextItemModel::applyDroppedTemplate(const QVariantMap& info)
{
    // Tested again at the drop, whatever was answered when the drag entered. The caption is
    // changed before the track hears of it, so a track that reads the item in changeTheProject
    // finds the new state.
    if (!canAcceptTemplate(info))
        return false;
    m_textLineItem->updateTheInfoDic(info);
    if (m_delegate)
        m_delegate->changeTheProject();
    return true;
}

void TextItemModel::encodeWithCoder(KeyedArchiver& coder)
{
    coder.encodeDouble(kFrameX, m_frame.origin.x);
    coder.encodeDouble(kFrameY, m_frame.origin.y);
    coder.encodeDouble(kFrameWidth, m_frame.size.width);
    // Read back as the item height whatever it says.
    coder.encodeDouble(kFrameHeight, m_frame.size.height);
    coder.encodeObject(kTextItemData, m_textLineItem);
    coder.encodeFloat(kTextItemStartTime, m_startTime);
    coder.encodeFloat(kTextItemEndTime, m_endTime);
}

void TextItemModel::display() const
{
    if (m_displayHook)
        m_displayHook();
}
