/*
 * Each lock is created on the first call, which C++ makes thread-safe.
 */
#include "render/PlayDataLocks.h"

std::recursive_mutex& playDataInitForPhoto()
{
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex& playDataInitForText()
{
    static std::recursive_mutex lock;
    return lock;
}
