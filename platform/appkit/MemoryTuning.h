#pragma once
// Process-wide allocator settings for a program that makes and drops large bitmaps all the time.

// Buffers of a megabyte or more (decoded photos, frames, bands) get pages of their own that go back
// to the system when freed. The allocator's own rule raises that threshold after each such free,
// after which freed photos stay in the heap and the resident size only grows. Call once, early in main.
void returnLargeBuffersToTheSystem();
