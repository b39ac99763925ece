// A private X server for one test program: Xvfb on a display of its own (and a window manager when asked),
// started before the first application and stopped at the end, with real pointer input through XTest.
#ifndef X11_TEST_XSERVER_H
#define X11_TEST_XSERVER_H

#include <Point.h>

class BWindow;

#include <string>
#include <vector>

namespace xserver {

// Runs a program with arguments (no shell) and waits for it; true when it exited with 0.
bool Run(const std::vector<std::string>& arguments);
// Moves the pointer to a point of the screen, presses and releases buttons, as a user's mouse does.
void MoveTo(BPoint screenWhere);
void Click(int button = 1, int count = 1);
// Clicks into the middle of a shown window and waits until it is active, as a user brings a window forward
// (a window manager hands the focus to a new window only after the user did something in the program).
bool ClickToActivate(BWindow* window);
// The window manager running on the display ("" for none).
const std::string& WindowManager();

}

#endif
