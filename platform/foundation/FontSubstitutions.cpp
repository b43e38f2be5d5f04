/*
 * Registers a Qt substitution for one missing font family, using the first installed face from a
 * fixed list or else the system's general font.
 */
#include "foundation/FontSubstitutions.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <mutex>

namespace FontSubstitutions {

QString sansFamily()
{
    const QStringList installed = QFontDatabase::families();
    for (const char* candidate : {"DejaVu Sans", "Liberation Sans", "Noto Sans", "FreeSans", "Cantarell"})
        if (installed.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive))
            return QString::fromLatin1(candidate);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

void install()
{
    static std::once_flag once;
    // Later calls do nothing, so the fonts installed at the first call decide. An installed
    // "Lucida Grande" is left to draw itself.
    std::call_once(once, [] {
        const QString sans = sansFamily();
        const QString lucida = QStringLiteral("Lucida Grande");
        if (!QFontDatabase::families().contains(lucida, Qt::CaseInsensitive))
            QFont::insertSubstitution(lucida, sans);
    });
}

} // namespace FontSubstitutions
