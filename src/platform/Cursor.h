#pragma once

namespace platform {

// The system's show-cursor counter: the cursor is hidden while the count is below zero,
// so every hide must be matched by a show. Main thread only.
int ShowCursor(bool show);

// The program's own view of the cursor: calls ShowCursor only when `visible` differs from
// what it last set. Starts as "hidden", so a first request to hide does nothing.
void SetCursorVisible(bool visible);
bool CursorShown();

// For tests: back to the start state (count 0, CursorShown false).
void ResetCursorStateForTests();

}  // namespace platform
