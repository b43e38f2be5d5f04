#pragma once
// The export windows' log channel: the DVD space and the burner's status.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcExportWindows)
