#pragma once
// Registers the view classes the editors' layouts name (the panel header and display views
// and the kit's controls) with the layout loader. Safe to call often; the panels call it.
void registerEditorViews();
