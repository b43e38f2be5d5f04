#pragma once
// The timeline tracks' log channel: failed media copies ("Error In:" lines) and refused archive data.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTimeline)
