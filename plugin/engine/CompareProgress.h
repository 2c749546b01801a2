// Told how far a comparison has come, so that a long one shows it is alive. Called without
// processing window messages, so no timer tick falls inside the comparison.
#pragma once

#include <cstddef>

class CompareProgress {
public:
    virtual ~CompareProgress() = default;
    // Entities of both model spaces walked so far, of all there are.
    virtual void entitiesDone(size_t done, size_t total) = 0;
    // Pairing by handle found the two drawings unrelated: most old entities have no entity of
    // their class under their handle in the new drawing.
    virtual void drawingsLookUnrelated() {}
};
