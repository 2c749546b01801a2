// Builds the display list of a drawing's model space: every entity the windows can draw, block
// references and dimensions expanded with their blocks (each block read once), colours resolved by
// layer and by block, entities on layers that are off or frozen left out.
#pragma once

#include <memory>

class AcDbDatabase;
class DisplayList;

std::unique_ptr<DisplayList> BuildDisplayList(AcDbDatabase* database);
