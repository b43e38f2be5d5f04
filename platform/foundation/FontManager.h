#pragma once
// The installed font families, sorted.
#include <QStringList>

namespace FontManager {
QStringList availableFontFamilies();
bool hasFontFamily(const QString& family);
} // namespace FontManager
