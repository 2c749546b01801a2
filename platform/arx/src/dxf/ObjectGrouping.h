// Second stage of reading: the tags grouped into objects at group 0, each with the section it lies in.
#pragma once

#include "dxf/DxfModel.h"

#include <cstddef>

namespace dxf {

struct SplitOutcome;

// Fills drawing.objects and drawing.order from drawing.tags. Refuses what is not DXF at all (no
// group 0, or a first object that is no SECTION) and a file that ends inside a section. A large
// drawing is grouped in runs side by side; runs 0 chooses their number by its size.
ReadResult GroupObjects(Drawing& drawing, const SplitOutcome& split, size_t runs = 0);

SectionKind SectionKindOfName(std::string_view name);

}  // namespace dxf
