// The image viewer: a document window with a menu bar over a scroll view holding the picture view. The shared
// viewer (standalone false) belongs to the main window and only hides; a standalone viewer closes for good.
//
// Lives on its own thread. The main window locks it before calling in (lock order: main window first), and
// the effect runner ("PluginThread") locks it only to put a finished image in place.
#ifndef PTV_PICTURE_WINDOW_H
#define PTV_PICTURE_WINDOW_H

#include <Entry.h>
#include <TranslationDefs.h>
#include <Window.h>

#include <vector>

class BEntry;
class BFilePanel;
class BMenuBar;
class ptvBigPicture;
class ptvWindow;

class ptvPictureWindow : public BWindow {
public:
	enum {
		kStretch = 0x10001,
		kSaveAs = 0x10009,
		kFullScreen = 0x10010,
		kSetBackground = 0x10011,
		kRunEffect = 0x10032,
		kClose = 0x10042,
		// The main window lists another folder: the images decoded ahead are no longer neighbours.
		kFolderChanged = 'pvFc'
	};
	static const char* const kScrollViewName;

	ptvPictureWindow(ptvWindow* owner, bool standalone);
	virtual ~ptvPictureWindow();

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
	virtual void FrameResized(float width, float height);
	// Hidden, the window lets go of its image: a viewer that waits in the background holds no pixels.
	virtual void Hide();

	// Loads entry into the picture view and lays it out; the caller holds this window's lock.
	bool ShowEntry(BEntry* entry);
	void SaveImage(BMessage* message);
	static int32 PluginThread(void* message);

	ptvBigPicture* PictureView() const { return pictureView; }
	bool IsFullScreen() const { return fullScreen; }
	int32 CurrentImagePosition() const { return currentImagePosition; }
	void SetCurrentImagePosition(int32 position) { currentImagePosition = position; }

private:
	struct SaveFormat {
		translator_id translator;
		uint32 type;
	};

	void BuildMenus();
	void Navigate(int32 newPosition);
	int32 ImageCount() const;
	void ToggleFullScreen();
	void ToggleStretch(int32 itemIndex);
	void ShowSavePanel();
	void SetImageTitle(const char* name);
	// The images a step from entry would show: the next, then the previous one in the main window's list.
	std::vector<entry_ref> NeighboursOf(BEntry* entry);

	int32 saveFormatIndex;
	ptvBigPicture* pictureView;
	// The main window outlives every viewer: the application quits its windows newest first, and the main
	// window agrees to quit only then.
	ptvWindow* owner;
	BMenuBar* menuBar;
	bool fullScreen;
	BRect savedFrame;
	std::vector<SaveFormat> saveFormats;
	std::vector<int32> effectsMap;
	int32 currentImagePosition;
	bool standalone;
	BFilePanel* savePanel;
};

#endif
