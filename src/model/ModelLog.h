#pragma once
// The model's log channel: picture-chain failures, media copy failures and refused archive
// names are written here with their exact texts.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcModel)
