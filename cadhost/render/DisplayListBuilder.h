// Builds the display list of a drawing's model space: every entity the windows can draw, block
// references and dimensions expanded with their blocks (each block read once), colours resolved by
// layer and by block, entities on layers that are off or frozen left out.
#pragma once

#include <cstddef>
#include <memory>

class AcDbDatabase;
class DisplayList;

// How a large model space's data lists are fetched: in windows of `chunk` entities a thread, the
// chunks of a window side by side while the window before is added. Whatever the numbers, the list
// is the same.
struct DisplayListFetch {
    unsigned threads = 0;  // 0: the renderer's threads (RenderThreads)
    size_t chunk = 2048;
};

std::unique_ptr<DisplayList> BuildDisplayList(AcDbDatabase* database);
std::unique_ptr<DisplayList> BuildDisplayList(AcDbDatabase* database, const DisplayListFetch& fetch);
