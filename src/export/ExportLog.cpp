/*
 * Defines two Qt log categories; the second drops debug messages by default.
 */
#include "export/ExportLog.h"

Q_LOGGING_CATEGORY(lcExport, "studio.export")
Q_LOGGING_CATEGORY(lcExportWaits, "studio.export.waits", QtInfoMsg)
