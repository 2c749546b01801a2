// Keeps the two result drawings looking at the same area: once a second the view of the one the
// user works in is copied to the other, unless nothing changed or the user is in the middle of a
// ZOOM or of a pan with the middle button.
#pragma once

#include "results/ResultState.h"

// One step, run by the timer window on every tick before the cleanup.
void SyncResultViews();

// The current document's view: centre (from the user coordinate system into world coordinates),
// height and width. False, with the view all 0, when there is no usable viewport: no current
// document, or a viewport with no height in pixels, whose width would be a division by 0.
bool GetCurrentView(ViewRecord& view);

// Two reals are the same view when they differ by less than this, absolutely; for coordinates and
// sizes alike.
constexpr double kViewTolerance = 1e-8;
