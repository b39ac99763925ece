// Kit-private: keyboard navigation between the navigable views of a window (Tab, Shift-Tab), for the
// controls and lists that take the focus.
#ifndef _KIT_NAVIGATION_H
#define _KIT_NAVIGATION_H

class BView;

namespace navigation {

// Moves the focus from `from` to the next (or previous) visible view with B_NAVIGABLE, in view order.
void NavigateFocus(BView* from, bool backward);

}

#endif
