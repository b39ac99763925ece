// The bridge's dialog: the manipulators the library offers for the image, "Use" (or a double click) to
// apply one to the copy in *out, "Config" to open its configuration window. Closing it any other way
// cancels: the copy is deleted and *out set back to null. Lives on its own thread; the effect thread waits
// for that thread to end.
#ifndef PTV_IM_WINDOW_H
#define PTV_IM_WINDOW_H

#include <Window.h>

#include <vector>

class BBitmap;
class BButton;
class BListView;
class BStringView;

class ptvIMWindow : public BWindow {
public:
	// in is the host's bitmap (read only); out holds the copy that is worked on.
	ptvIMWindow(BBitmap* in, BBitmap** out);
	virtual ~ptvIMWindow();
	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

private:
	void Apply();
	void Configure();
	int32 SelectedId() const;

	[[maybe_unused]] BBitmap* in;  // the host's bitmap; the library works on the copy in *out
	BBitmap** out;
	bool used;
	BListView* list;
	BButton* useButton;
	BButton* configButton;
	BStringView* caption;
	std::vector<int32> manipulatorIds;
};

#endif
