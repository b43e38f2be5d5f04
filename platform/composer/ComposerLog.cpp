/*
 * Defines the logging category that receives the composer's warnings.
 */
#include "composer/ComposerLog.h"

Q_LOGGING_CATEGORY(lcComposer, "studio.composer")
