// Second stage of reading: the tags grouped into objects at group 0, each with the section it lies in.
#pragma once

#include "dxf/DxfModel.h"

namespace dxf {

struct SplitOutcome;

// Fills drawing.objects and drawing.order from drawing.tags. Refuses what is not DXF at all (no
// group 0, or a first object that is no SECTION) and a file that ends inside a section.
ReadResult GroupObjects(Drawing& drawing, const SplitOutcome& split);

SectionKind SectionKindOfName(std::string_view name);

}  // namespace dxf
