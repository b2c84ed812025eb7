#pragma once
// The main window's texts in the chosen language: fonts, caption, the list's
// 13 column headers, every menu caption and the toolbar tips.
void PcViewerResSet();
