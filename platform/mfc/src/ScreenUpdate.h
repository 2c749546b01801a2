// Painting a window now, as the platform's UpdateWindow does: straight onto the screen, without
// a turn of the event loop, so no timer, posted message or user input runs meanwhile.
#pragma once

class QWidget;

namespace cadmfc {

// Paints what is invalid in the widget (all of its window the first time it reaches the screen)
// and returns once the window system has it. Does nothing for a hidden widget.
void PaintNow(QWidget* widget);
// Marks what a top-level window about to be hidden covers in the other windows as needing paint,
// children included, as the platform invalidates what a window uncovers. Qt waits for the window
// system's expose events instead, which nobody processes while a command works.
void InvalidateBeneath(QWidget* window);

}  // namespace cadmfc
