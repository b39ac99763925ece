// The gallery plug-in's window: the page's file name (typed or chosen in a save panel), "Ok" to write the
// gallery and "Cancel". While a gallery is written it shows how many images are done and stays drawn.
//
// Lives on its own thread, which also writes the gallery. It keeps the list it was opened with: the gallery
// shows the list as it was then.
#ifndef PTV_HTML_CONFIG_H
#define PTV_HTML_CONFIG_H

#include <Window.h>

class BButton;
class BFilePanel;
class BStringView;
class BTextControl;
class BView;
class ptvHTMLGentPlugin;

class ptvHTMLConfig : public BWindow {
public:
	enum {
		kBrowse = 0x10041,
		kOk = 0x10034,
		kCancel = 0x10035
	};

	// Takes ownership of list.
	ptvHTMLConfig(ptvHTMLGentPlugin* plugin, BMessage* list);
	virtual ~ptvHTMLConfig();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	// Shows images done of all and draws the window at once; called on the window's thread.
	void ShowProgress(int32 done, int32 total);

	BTextControl* FileControl() const { return fileControl; }

private:
	void Generate();

	BView* background;
	BFilePanel* savePanel;
	BTextControl* fileControl;
	BButton* okButton;
	BButton* cancelButton;
	BButton* browseButton;
	BStringView* progress;
	ptvHTMLGentPlugin* plugin;
	BMessage* list;
};

#endif
