/*
 * Gathers a window's visible navigable views depth first, parents before children, and focuses the
 * neighbour of the given view, wrapping at both ends.
 */
#include "Navigation.h"

#include <View.h>
#include <Window.h>

#include <vector>

namespace navigation {

namespace {

void Collect(BView* view, std::vector<BView*>& out)
{
	for (int32 i = 0; i < view->CountChildren(); i++) {
		BView* child = view->ChildAt(i);
		// Skips the whole subtree, not just this view.
		if (child->IsHidden())
			continue;
		if ((child->Flags() & B_NAVIGABLE) != 0)
			out.push_back(child);
		Collect(child, out);
	}
}

}

void NavigateFocus(BView* from, bool backward)
{
	BWindow* window = from != NULL ? from->Window() : NULL;
	if (window == NULL)
		return;
	std::vector<BView*> views;
	for (int32 i = 0; i < window->CountChildren(); i++) {
		BView* top = window->ChildAt(i);
		if (top->IsHidden())
			continue;
		if ((top->Flags() & B_NAVIGABLE) != 0)
			views.push_back(top);
		Collect(top, views);
	}
	if (views.empty())
		return;
	// The size stands for "from is not listed", as when it is hidden.
	size_t index = views.size();
	for (size_t i = 0; i < views.size(); i++) {
		if (views[i] == from)
			index = i;
	}
	size_t next;
	// Adding the size first keeps the unsigned index from underflowing: backward from 0 of 3 gives
	// (0 + 3 - 1) % 3 = 2.
	if (index == views.size())
		next = backward ? views.size() - 1 : 0;
	else
		next = backward ? (index + views.size() - 1) % views.size() : (index + 1) % views.size();
	if (views[next] != from)
		views[next]->MakeFocus(true);
}

}
