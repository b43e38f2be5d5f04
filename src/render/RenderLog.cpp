/*
 * Defines the logging category lcRender, which logging rules address as studio.render.
 */
#include "render/RenderLog.h"

Q_LOGGING_CATEGORY(lcRender, "studio.render")
