#pragma once
// Keys and kind strings of a template's information dictionary, as the template store loads it
// and as the model records build it for their own template.
#include <QString>

namespace QuartzInfoKeys {
inline const QString QuartzType = QStringLiteral("QuartzType");
inline const QString QuartzName = QStringLiteral("QuartzName");
inline const QString QuartzIndex = QStringLiteral("QuartzIndex");
inline const QString BestDuration = QStringLiteral("BestDuration");
inline const QString NormalDuration = QStringLiteral("NormalDuration");
inline const QString FirstRatio = QStringLiteral("FirstRatio");
inline const QString LastRatio = QStringLiteral("LastRatio");
inline const QString VideoStartRatio = QStringLiteral("VideoStartRatio");
inline const QString DefaultArguments = QStringLiteral("DefaultArguments");
inline const QString FromInfo = QStringLiteral("FromInfo");
inline const QString ToInfo = QStringLiteral("ToInfo");
inline const QString MaskInfo = QStringLiteral("MaskInfo");

inline const QString TypeSlideshow = QStringLiteral("QuartzType_Slideshow");
inline const QString TypeMotion = QStringLiteral("QuartzType_Motion");
inline const QString TypeSubtitle = QStringLiteral("QuartzType_Subtitle");
inline const QString TypeTransition = QStringLiteral("QuartzType_Transition");
inline const QString TypeText = QStringLiteral("QuartzType_Text");
inline const QString TypeIndexs = QStringLiteral("QuartzType_Indexs");
} // namespace QuartzInfoKeys
