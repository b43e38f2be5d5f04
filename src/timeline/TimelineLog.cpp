/*
 * Defines the category under which logging rules can filter timeline messages.
 */
#include "timeline/TimelineLog.h"

Q_LOGGING_CATEGORY(lcTimeline, "studio.timeline")
