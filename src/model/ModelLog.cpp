/*
 * Defines the log category that the model's sources write to, under the name by which logging
 * rules switch it.
 */
#include "model/ModelLog.h"

Q_LOGGING_CATEGORY(lcModel, "studio.model")
