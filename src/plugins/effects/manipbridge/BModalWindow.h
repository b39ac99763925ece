// A window of the bridge's own for a configuration view: it lives until its close box closes it.
#ifndef B_MODAL_WINDOW_H
#define B_MODAL_WINDOW_H

#include <Window.h>

class BModalWindow : public BWindow {
public:
	BModalWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	virtual ~BModalWindow();
};

#endif
