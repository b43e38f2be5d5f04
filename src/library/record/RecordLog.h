#pragma once
// The recording dialogs' and recorded-media browser's log channel.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRecord)
