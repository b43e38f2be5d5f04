/*
 * Defines the log category that the recording code's warnings go to.
 */
#include "library/record/RecordLog.h"

Q_LOGGING_CATEGORY(lcRecord, "studio.record")
