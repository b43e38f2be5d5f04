/*
 * Defines the category the header declares; logging rules select it by this string.
 */
#include "export/windows/ExportWindowsLog.h"

Q_LOGGING_CATEGORY(lcExportWindows, "studio.export.windows")
