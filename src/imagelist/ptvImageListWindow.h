// The image list window: the one list of images the user gathers from any folders, shown as their paths. It
// saves the list to a file and opens such files, removes and clears entries, shows an invoked entry through
// the main window's selection handler, and hands the whole list to an image-list plug-in of its "Plugins"
// menu. It hides instead of closing until the application quits.
//
// Lives on its own thread. The main window's thread calls AddRef directly, which locks this window (lock
// order: main window first); this window never waits for the main window's lock.
#ifndef PTV_IMAGE_LIST_WINDOW_H
#define PTV_IMAGE_LIST_WINDOW_H

#include <List.h>
#include <Window.h>

#include <string>
#include <vector>

class BEntry;
class BFilePanel;
class BMenuBar;
class BetterScrollView;
class ptvImageListList;
class ptvWindow;
struct entry_ref;

class ptvImageListWindow : public BWindow {
public:
	enum {
		kRunPlugin = 0x10032,
		kOpen = 0x10040,
		kSave = 0x10041,
		kClose = 0x10042,
		kClear = 0x10043,
		kRemoveSelected = 0x10045,
		kInvoked = 0x10002001
	};

	ptvImageListWindow(ptvWindow* owner);
	virtual ~ptvImageListWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
	virtual void FrameResized(float width, float height);
	// Opens the image list file named by the message's first "refs".
	virtual void RefsReceived(BMessage* message);

	// Adds the entry at the end unless it is in the list already. Any thread may call it.
	void AddRef(entry_ref* ref);
	// Replaces the list with the file's entries; an unreadable file leaves the list empty and says so.
	void OpenImageList(BEntry* file);
	// Replaces the file with the list, atomically; on failure the old file stays and the user is told.
	// Returns whether the file was written.
	bool SaveImageList(BEntry* file);
	void ClearImageList();

	// The stored entries and the rows, for the list's readers; call with the window locked.
	int32 CountRefs() const { return refs->CountItems(); }
	entry_ref* RefAt(int32 index) const { return static_cast<entry_ref*>(refs->ItemAt(index)); }
	ptvImageListList* ListView() const { return listView; }
	BMenuBar* MenuBar() const { return menuBar; }

private:
	void BuildMenus();
	void ShowPanel(bool save);
	void DisposePanel(BMessage* message);
	void RemoveSelected();
	void RunPlugin(BMessage* message);
	void Invoked(BMessage* message);
	void Warn(int32 textId, const char* text);

	ptvWindow* owner;
	BList* refs;  // of heap entry_ref copies, in list order; row i names refs[i]
	ptvImageListList* listView;
	BetterScrollView* scrollView;
	BMenuBar* menuBar;
	std::vector<int32> pluginMap;  // per "Plugins" item, the plug-in's position in the loader's list
	std::vector<BFilePanel*> panels;  // open and save panels until they close
};

#endif
