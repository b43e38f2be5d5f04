#pragma once
// Registers the export windows' view classes with the layout loader. Safe to call often;
// the controllers call it before they load a layout.
void registerExportWindowViews();
