#pragma once
// Procedural menu music: short loops synthesised into 48 kHz stereo WAV files
// kept in a private per-user folder, written once and renamed into place.
#include <QString>
#include <vector>

namespace halvern {

struct MusicNote {
    double start = 0;  // seconds
    double length = 0; // seconds
    double frequency = 0;
    double gain = 0.2;
};

struct MusicRecipe {
    QString key; // names the file: one file per recipe
    double seconds = 0;
    std::vector<MusicNote> notes;
};

// The built-in recipes, by name: "pad", "arpeggio", "bounce".
MusicRecipe musicRecipe(const QString& name);

// The file of a recipe, synthesised when missing; empty when it cannot be written.
QString musicFile(const MusicRecipe& recipe);

// The private folder of generated media ("<temp>/halvern-<uid>", mode 0700, owner checked).
QString privateCacheFolder();

} // namespace halvern
