#pragma once
// The export's log channel: skipped audio pieces, drawing exceptions and export failures. The
// encoder's waits for pictures, frame by frame, go to a channel of their own that is off unless
// asked for (QT_LOGGING_RULES="studio.export.waits.debug=true").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcExport)
Q_DECLARE_LOGGING_CATEGORY(lcExportWaits)
