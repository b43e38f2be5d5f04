/*
 * Gives a piece of audio its values by key name, so that copying and archiving work on keys
 * instead of fields. The key list, the getter and the setter each spell out the same seven names,
 * and a new field has to be added to all three or a copy will lose it.
 */
#include "export/TimelineOutputMusicItem.h"

std::shared_ptr<TimelineOutputMusicItem> TimelineOutputMusicItem::copy() const
{
    auto other = create();
    // A key that is not carried over keeps its default here: volume 1, times 0, an empty path.
    other->copyCoderValuesFrom(*this);
    return other;
}

QStringList TimelineOutputMusicItem::allCoderKeys() const
{
    return {QStringLiteral("path"),   QStringLiteral("mediaStart"), QStringLiteral("mediaDuration"),
            QStringLiteral("start"),  QStringLiteral("volume"),     QStringLiteral("fadeIn"),
            QStringLiteral("fadeOut")};
}

QVariant TimelineOutputMusicItem::valueForKey(const QString& key) const
{
    if (key == QLatin1String("path"))
        return path_;
    if (key == QLatin1String("mediaStart"))
        return mediaStart_;
    if (key == QLatin1String("mediaDuration"))
        return mediaDuration_;
    if (key == QLatin1String("start"))
        return start_;
    if (key == QLatin1String("volume"))
        return volume_;
    if (key == QLatin1String("fadeIn"))
        return fadeIn_;
    if (key == QLatin1String("fadeOut"))
        return fadeOut_;
    return CodingBase::valueForKey(key);
}

void TimelineOutputMusicItem::setValueForKey(const QVariant& value, const QString& key)
{
    // QVariant converts without raising an error: the text "1.5" becomes 1.5, while text that is
    // no number becomes 0, even for the volume, whose default is 1.
    if (key == QLatin1String("path"))
        path_ = value.toString();
    else if (key == QLatin1String("mediaStart"))
        mediaStart_ = value.toDouble();
    else if (key == QLatin1String("mediaDuration"))
        mediaDuration_ = value.toDouble();
    else if (key == QLatin1String("start"))
        start_ = value.toDouble();
    else if (key == QLatin1String("volume"))
        volume_ = value.toFloat();
    else if (key == QLatin1String("fadeIn"))
        fadeIn_ = value.toDouble();
    else if (key == QLatin1String("fadeOut"))
        fadeOut_ = value.toDouble();
    else
        CodingBase::setValueForKey(value, key);
}
