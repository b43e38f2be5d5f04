#pragma once
// Registers the library's view classes with the layout loader (and the scroll view the
// browser's layout names). Safe to call more than once.
void registerLibraryViews();
