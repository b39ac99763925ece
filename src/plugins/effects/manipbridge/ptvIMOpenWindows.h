// The bridge's windows that are open now (dialogs and configuration windows), so that the plug-in can close
// them before its add-on and the library are unloaded. Any thread; one lock of its own.
#ifndef PTV_IM_OPEN_WINDOWS_H
#define PTV_IM_OPEN_WINDOWS_H

class BWindow;

void IMWindows_Add(BWindow* window);
void IMWindows_Remove(BWindow* window);
// Asks every open window to quit (a dialog quits as its close box would: cancelled) and waits until their
// threads have ended. Call without holding any of their locks.
void IMWindows_CloseAll();

#endif
