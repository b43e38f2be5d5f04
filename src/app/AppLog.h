#pragma once
// The application shell's log channel (start-up, preferences, the main window's sheets).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)
