#include "appkit/MemoryTuning.h"

#include <malloc.h>

void returnLargeBuffersToTheSystem()
{
#ifdef M_MMAP_THRESHOLD
    // Setting it at all also fixes it: no more raising after frees.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}
