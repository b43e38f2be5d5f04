#pragma once
// The checks a template's information dictionary passes when the store loads it. Property lists
// come from outside, and their numbers reach the timeline (durations) and the renderers (the
// motion's start and end places, the mask): what is not a finite number is dropped, durations
// must be above 0, places and factors are cut to a sane range. Every change is logged.
#include <QString>
#include <QVariantMap>

namespace TemplateInformation {

// Longest duration a template may ask for, in seconds.
constexpr double kMaxDuration = 3600;

// The dictionary as the store keeps it; source names the file in log lines.
QVariantMap checked(const QVariantMap& information, const QString& source);

} // namespace TemplateInformation
