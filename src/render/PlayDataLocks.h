#pragma once
// The two process-wide locks that serialise renderer set-up and snapshots: "playDataInitForPhoto"
// for the photo track's renderers, "playDataInitForText" for the text overlay's. Recursive, so a
// holder may call into code that takes the same lock again.
#include <mutex>

std::recursive_mutex& playDataInitForPhoto();
std::recursive_mutex& playDataInitForText();
