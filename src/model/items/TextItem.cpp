/*
 * Keeps a text with its font, size and colour, and hands them out as one map or archives them.
 * Methods that touch all four fields hold the record's lock once for the whole group. The
 * constructors take no lock, since no other thread can know the object yet.
 */
#include "model/items/TextItem.h"

#include "foundation/KeyedUnarchiver.h"

TextItem::TextItem()
    : m_strContent(QStringLiteral("Text Here")), m_strFontName(QStringLiteral("Lucida Grande")), m_dFontSize(60),
      m_clFontColor(QColor::fromRgbF(1, 1, 1))
{
}

TextItem::TextItem(KeyedUnarchiver& coder)
{
    m_strContent = coder.decodeString(QStringLiteral("TI_Content"));
    m_strFontName = coder.decodeString(QStringLiteral("TI_FontName"));
    m_clFontColor = coder.decodeColor(QStringLiteral("TI_FontColor"));
    m_dFontSize = coder.decodeDouble(QStringLiteral("TI_FontSize"));
}

// Both map builders go through here, so a preview map and a real one carry the same keys. It takes
// no lock itself; a caller that passes fields must hold it.
static QVariantMap infoDictionary(const QString& content, const QString& font, double size, const QColor& color)
{
    return {{QStringLiteral("Content"), content},
            {QStringLiteral("FontName"), font},
            {QStringLiteral("FontSize"), size},
            {QStringLiteral("FontColor"), color}};
}

void TextItem::setTextAndStyle(const QString& content, const QString& fontName, double fontSize, const QColor& color)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    m_strContent = content;
    m_strFontName = fontName;
    m_dFontSize = fontSize;
    m_clFontColor = color;
}

QVariantMap TextItem::makeInfoDictionary() const
{
    // Held until the map is built, so a setTextAndStyle running at the same time shows up entirely
    // or not at all.
    std::lock_guard<std::mutex> lock(recordMutex());
    return infoDictionary(m_strContent, m_strFontName, m_dFontSize, m_clFontColor);
}

QVariantMap TextItem::makePreviewInfoDictionary()
{
    return infoDictionary(QStringLiteral("Text"), QStringLiteral("Lucida Grande"), 60, QColor::fromRgbF(1, 1, 1));
}

void TextItem::encodeWithCoder(KeyedArchiver& coder)
{
    std::lock_guard<std::mutex> lock(recordMutex());
    coder.encodeString(QStringLiteral("TI_Content"), m_strContent);
    coder.encodeString(QStringLiteral("TI_FontName"), m_strFontName);
    coder.encodeColor(QStringLiteral("TI_FontColor"), m_clFontColor);
    coder.encodeDouble(QStringLiteral("TI_FontSize"), m_dFontSize);
}
