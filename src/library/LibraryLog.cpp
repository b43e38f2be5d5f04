/*
 * Defines the logging category lcLibrary, which logging rules address as "studio.library".
 */
#include "library/LibraryLog.h"

Q_LOGGING_CATEGORY(lcLibrary, "studio.library")
