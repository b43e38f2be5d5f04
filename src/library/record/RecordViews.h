#pragma once
// Registers the recording views with the layout loader. Safe to call often; the record
// controllers call it before they load a layout.
void registerRecordViews();
