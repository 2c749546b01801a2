// CWaitCursor: the hourglass for as long as the object lives, on every path out of its scope.
#pragma once

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows the hourglass again after something (a message box) changed the cursor.
    void Restore();
};
