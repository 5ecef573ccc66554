// The wait cursor over the program while a search or a count walks the record, and the
// arrow over a message box that opens meanwhile.
#pragma once

namespace velmora {

// Shows the wait cursor for its lifetime; the cursor before it comes back after.
class CScanWaitCursor {
public:
    CScanWaitCursor();
    ~CScanWaitCursor();
    CScanWaitCursor(const CScanWaitCursor&) = delete;
    CScanWaitCursor& operator=(const CScanWaitCursor&) = delete;

private:
    bool m_set = false;
};

// Under the wait cursor, shows the arrow for its lifetime (a message box is answered with it).
class CMessageArrowCursor {
public:
    CMessageArrowCursor();
    ~CMessageArrowCursor();
    CMessageArrowCursor(const CMessageArrowCursor&) = delete;
    CMessageArrowCursor& operator=(const CMessageArrowCursor&) = delete;

private:
    bool m_set = false;
};

}  // namespace velmora
