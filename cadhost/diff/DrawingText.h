// One drawing as stable text, for tools that compare lines (git's textconv, review tools): one
// block per model-space entity in handle order, its first line the handle, the type and the layer,
// then each group of its data list as the host gives it, one a line, named where the group has a
// name. A polyline's vertices and a block reference's attributes follow their owner as blocks of
// their own, indented. The entity name (-1) is left out: it is no part of the drawing.
#pragma once

#include <string>

// False with the reason when the drawing cannot be read. /dev/null is an empty drawing.
bool DrawingText(const std::string& path, std::string& text, std::string& why);
