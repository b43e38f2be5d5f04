#pragma once
// The library's log channel: the project store's failing file steps, with their exact texts.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
