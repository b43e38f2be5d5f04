/*
 * Asks QFontDatabase anew on each call, and both sorts and compares family names without regard to
 * case.
 */
#include "foundation/FontManager.h"

#include <QFontDatabase>

namespace FontManager {

QStringList availableFontFamilies()
{
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    return families;
}

bool hasFontFamily(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

} // namespace FontManager
