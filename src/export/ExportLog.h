#pragma once
// The export's log channel: skipped audio pieces, drawing exceptions and export failures.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcExport)
