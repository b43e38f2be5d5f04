#pragma once
// Registers every archivable record of the slideshow model with the keyed archive's class
// registry, under the class names that stored projects carry. Safe to call more than once and
// from any thread; call it before reading a project or drag data.
void registerModelArchiveClasses();
