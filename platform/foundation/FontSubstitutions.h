#pragma once
// Faces the stored projects and templates name that Debian does not ship ("Lucida Grande")
// are drawn with an installed sans face; the names themselves stay in the records.
#include <QString>

namespace FontSubstitutions {
// Once per process; harmless to call again.
void install();
// The installed face a missing family is drawn with.
QString sansFamily();
} // namespace FontSubstitutions
