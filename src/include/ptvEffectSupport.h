// Small helpers shared by the effect plug-ins (each plug-in file compiles them in; nothing is linked).
#ifndef PTV_EFFECT_SUPPORT_H
#define PTV_EFFECT_SUPPORT_H

#include <GraphicsDefs.h>
#include <OS.h>
#include <Window.h>

// The effects read whole 32-bit pixels; anything narrower would be read past its end.
inline bool ptvIs32BitSpace(color_space space)
{
	return space == B_RGB32 || space == B_RGBA32 || space == B_RGB32_BIG || space == B_RGBA32_BIG;
}

// Shows a dialog and blocks the calling (effect) thread until the dialog's thread has ended. The lock is held
// across Show so that the window cannot quit before its thread id is read.
inline void ptvRunDialog(BWindow* dialog)
{
	dialog->Lock();
	dialog->Show();
	thread_id thread = dialog->Thread();
	dialog->Unlock();
	status_t ignored;
	wait_for_thread(thread, &ignored);
}

#endif
