// Shared between the platform files only: the quit request as the event pump takes it, and the
// helper programs that a second quit signal must end too.
#pragma once

namespace platform {
// True once, on the first call after the first quit signal.
bool TakeQuitRequest();
// While an "ERROR" box is up, a quit signal ends the program with status 1.
void SetErrorBoxShowing(bool showing);
// A helper program started (RememberChild) or reaped (ForgetChild).
void RememberChild(int pid);
void ForgetChild(int pid);
}  // namespace platform
