/*
 * Joins a text record, a template record and a position into one item, and forwards text, template
 * name and duration calls to the record that stores them. Both constructors leave the two record
 * pointers filled, which lets the forwarding methods dereference them without a check. Template
 * choices arrive as info maps through canAcceptInfoDic and updateTheInfoDic, and textRenderInfoDic
 * gives back a map of the same form.
 */
#include "model/items/TextLineItem.h"

#include "foundation/KeyedUnarchiver.h"
#include "model/items/QuartzInfoKeys.h"

TextLineItem::TextLineItem()
    : m_oTextItem(std::make_shared<TextItem>()), m_oTemplateItem(std::make_shared<TemplateItem>()), m_dPositionX(0.5),
      m_dPositionY(0.5)
{
}

TextLineItem::TextLineItem(KeyedUnarchiver& coder)
{
    m_oTextItem = coder.decodeObject<TextItem>(QStringLiteral("SI_TextItem"));
    m_oTemplateItem = coder.decodeObject<TemplateItem>(QStringLiteral("SI_TemplateItem"));
    m_dPositionX = coder.decodeDouble(QStringLiteral("SI_PositionX"));
    m_dPositionY = coder.decodeDouble(QStringLiteral("SI_PositionY"));
    // Every reader takes the records for granted.
    if (!m_oTextItem)
        m_oTextItem = std::make_shared<TextItem>();
    if (!m_oTemplateItem)
        m_oTemplateItem = std::make_shared<TemplateItem>();
}

std::shared_ptr<TextLineItem> TextLineItem::itemWithText(const QString& text)
{
    auto item = std::make_shared<TextLineItem>();
    item->oTextItem()->setStrContent(text);
    return item;
}

bool TextLineItem::canAcceptInfoDic(const QVariantMap& info) const
{
    // A map without a type reads as an empty string and is refused.
    return info.value(QuartzInfoKeys::QuartzType).toString() == QuartzInfoKeys::TypeText;
}

// The type is not checked here, so callers ask canAcceptInfoDic first. A map without a name clears
// the template name.
void TextLineItem::updateTheInfoDic(const QVariantMap& info)
{
    const auto templ = oTemplateItem();
    templ->standardize();
    templ->setStrTemplateName(info.value(QuartzInfoKeys::QuartzName).toString());
}

QString TextLineItem::textContent() const
{
    return oTextItem()->strContent();
}

QString TextLineItem::templateName() const
{
    return oTemplateItem()->strTemplateName();
}

// The length lives in the template record, so it is archived with that record and not among this
// item's own keys.
void TextLineItem::setRenderDuration(double seconds)
{
    oTemplateItem()->setDDuration(seconds);
}

double TextLineItem::rendertDuration() const
{
    return oTemplateItem()->dDuration();
}

QVariantMap TextLineItem::textRenderInfoDic() const
{
    // Feeding this map back to updateTheInfoDic keeps the name but sets both move times to 1 s,
    // since the map carries no times.
    return {{QuartzInfoKeys::QuartzType, QuartzInfoKeys::TypeText}, {QuartzInfoKeys::QuartzName, templateName()}};
}

void TextLineItem::encodeWithCoder(KeyedArchiver& coder)
{
    std::shared_ptr<TextItem> text;
    std::shared_ptr<TemplateItem> templ;
    double x, y;
    {
        // Copies are taken under the lock and encoded after its release. Both records lock their
        // own mutex in encodeWithCoder, so this item's lock is not held around theirs, and the
        // shared pointers keep them alive meanwhile.
        std::lock_guard<std::mutex> lock(recordMutex());
        text = m_oTextItem;
        templ = m_oTemplateItem;
        x = m_dPositionX;
        y = m_dPositionY;
    }
    coder.encodeObject(QStringLiteral("SI_TextItem"), text);
    coder.encodeObject(QStringLiteral("SI_TemplateItem"), templ);
    coder.encodeDouble(QStringLiteral("SI_PositionX"), x);
    coder.encodeDouble(QStringLiteral("SI_PositionY"), y);
}
