// Ids of the host's own resources (HostDialogs.rc): its dialogs, their controls and its texts.
#pragma once

// ---- Colour dialog ---------------------------------------------------------------------------
#define IDD_HOST_COLOR 30100
#define IDC_COLOR_INDEX 30101
#define IDC_COLOR_SWATCH 30102
#define IDC_COLOR_BYLAYER 30103
#define IDC_COLOR_BYBLOCK 30104
#define IDC_COLOR_HOVER 30105
// The palette's cells are made when the dialog opens, one per index: this id plus the index.
#define IDC_COLOR_CELL_BASE 31000

// ---- Texts -----------------------------------------------------------------------------------
#define IDS_COLOR_OUT_OF_RANGE 30200
#define IDS_COLOR_OUT_OF_RANGE_META 30201
#define IDS_COLOR_INDEX_NAME 30202
