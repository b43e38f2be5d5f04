#pragma once
// Registers the application shell's view classes with the layout loader, so the main window's
// layout can name them (the backgrounds and the theme-tab bar). Safe to call often.
void registerAppViews();
