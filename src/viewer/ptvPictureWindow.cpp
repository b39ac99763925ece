#include "ptvPictureWindow.h"

#include <Alert.h>
#include <String.h>
#include <Application.h>
#include <AtomicFile.h>
#include <Autolock.h>
#include <BetterScrollView.h>
#include <Bitmap.h>
#include <BitmapStream.h>
#include <File.h>
#include <FilePanel.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Path.h>
#include <Screen.h>
#include <TranslatorRoster.h>

#include <ptvPlugin.h>

#include "BBitmapView.h"
#include "ptvApplication.h"
#include "ptvBigPicture.h"
#include "ptvImageLoader.h"
#include "ptvLocale.h"
#include "ptvPluginInterface.h"
#include "ptvSetBackgroundWindow.h"
#include "ptvWindow.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

const char* const ptvPictureWindow::kScrollViewName = "ptvPictureWindow::BigPicture_ScrollView";

ptvPictureWindow::ptvPictureWindow(ptvWindow* theOwner, bool isStandalone)
	: BWindow(BRect(-400, -400, -100, -100), "Pictavo", B_DOCUMENT_WINDOW, 0),
	  saveFormatIndex(0), pictureView(NULL), owner(theOwner), menuBar(NULL), fullScreen(false),
	  savedFrame(0, 0, -1, -1), currentImagePosition(0), standalone(isStandalone), savePanel(NULL)
{
	menuBar = new BMenuBar(Bounds(), "menu_bar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
	BuildMenus();
	AddChild(menuBar);
	// Never narrower than the menus: a small image (48 x 48) would cut the menu bar's titles.
	float menuWidth = 0, menuHeight = 0;
	menuBar->GetPreferredSize(&menuWidth, &menuHeight);
	SetSizeLimits(ceilf(menuWidth), 100000, 0, 100000);

	pictureView = new ptvBigPicture(Bounds());
	BetterScrollView* scrollView = new BetterScrollView(kScrollViewName, pictureView, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS, true, true, true, B_NO_BORDER);
	AddChild(scrollView);
	FrameResized(Bounds().Width(), Bounds().Height());

	if (!standalone) {
		// The shared viewer's thread runs from now on while the window stays hidden. Hidden once more before
		// Show, so that Show starts the thread and the window stays hidden: after Show the lock belongs to the
		// window's thread and nothing may touch the window without taking it.
		MoveTo(100, 100);
		Hide();
		Show();
	}
}

ptvPictureWindow::~ptvPictureWindow()
{
	delete savePanel;
}

void ptvPictureWindow::BuildMenus()
{
	BMenu* file = new BMenu(Locale->Text(1, "File"));
	BMenu* saveAs = new BMenu(Locale->Text(40, "Save As..."));
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_id* translators = NULL;
	int32 translatorCount = 0;
	if (roster != NULL && roster->GetAllTranslators(&translators, &translatorCount) == B_OK) {
		for (int32 t = 0; t < translatorCount; t++) {
			const translation_format* formats = NULL;
			int32 formatCount = 0;
			if (roster->GetOutputFormats(translators[t], &formats, &formatCount) != B_OK)
				continue;
			for (int32 f = 0; f < formatCount; f++) {
				if (formats[f].group != B_TRANSLATOR_BITMAP || strcmp(formats[f].MIME, "image/x-be-bitmap") == 0)
					continue;
				saveFormats.push_back(SaveFormat{translators[t], formats[f].type});
				saveAs->AddItem(new BMenuItem(formats[f].name, new BMessage(kSaveAs)));
			}
		}
		delete[] translators;
	}
	if (saveAs->CountItems() > 0)
		file->AddItem(saveAs);
	else
		delete saveAs;
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem(Locale->Text(5, "About"), new BMessage(B_ABOUT_REQUESTED), 'A'));
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem(Locale->Text(38, "Close"), new BMessage(kClose), 'W'));
	menuBar->AddItem(file);

	BMenu* image = new BMenu(Locale->Text(41, "Image"));
	image->AddItem(new BMenuItem(Locale->Text(42, "Set As Desktop Background"), new BMessage(kSetBackground), 'D'));
	image->AddSeparatorItem();
	image->AddItem(new BMenuItem(Locale->Text(43, "Stretch & Keep aspect ratio"), new BMessage(kStretch), 'K'));
	menuBar->AddItem(image);

	BMenu* effects = new BMenu(Locale->Text(44, "Effects"));
	BList* plugins = owner != NULL && owner->pluginManager != NULL ? owner->pluginManager->PluginList() : NULL;
	for (int32 p = 0; plugins != NULL && p < plugins->CountItems(); p++) {
		ptvPluginInterface* record = static_cast<ptvPluginInterface*>(plugins->ItemAt(p));
		if ((record->plugin->PluginType() & PTV_PLUGIN_TYPE_EFFECT) == 0)
			continue;
		effectsMap.push_back(p);
		effects->AddItem(new BMenuItem(record->plugin->PluginName(), new BMessage(kRunEffect)));
	}
	menuBar->AddItem(effects);

	BMenu* view = new BMenu(Locale->Text(7, "View"));
	view->AddItem(new BMenuItem(Locale->Text(45, "Fullscreen"), new BMessage(kFullScreen), 'F'));
	menuBar->AddItem(view);
}

void ptvPictureWindow::FrameResized(float width, float height)
{
	BView* scrollView = FindView(kScrollViewName);
	if (scrollView == NULL || menuBar == NULL)
		return;
	float h = menuBar->Bounds().Height();
	scrollView->MoveTo(0, h + 1);
	scrollView->ResizeTo(width, height - h - 1);
}

bool ptvPictureWindow::QuitRequested()
{
	ptvApplication* app = static_cast<ptvApplication*>(be_app);
	if (app != NULL && app->quitting)
		return true;
	if (!IsHidden())
		Hide();
	return standalone;
}

void ptvPictureWindow::SetImageTitle(const char* name)
{
	if (pictureView->bitmap == NULL)
		return;
	BRect bounds = pictureView->ImageBounds();
	char title[B_FILE_NAME_LENGTH + 64];
	snprintf(title, sizeof(title), "Pictavo - %s - %ix%i", name != NULL ? name : "",
		static_cast<int>(bounds.Width()) + 1, static_cast<int>(bounds.Height()) + 1);
	SetTitle(title);
}

void ptvPictureWindow::Navigate(int32 newPosition)
{
	// Copy the reference under the list's lock: the folder-loading thread may rebuild the list meanwhile.
	if (owner == NULL)
		return;
	entry_ref ref;
	{
		BAutolock listLock(owner->FolderImagesLock());
		BList* images = owner->folderImages;
		if (images == NULL || newPosition < 0 || newPosition >= images->CountItems())
			return;
		ref = *static_cast<entry_ref*>(images->ItemAt(newPosition));
	}
	currentImagePosition = newPosition;
	BEntry entry(&ref, false);
	ShowEntry(&entry);
	pictureView->child->Invalidate();
}

std::vector<entry_ref> ptvPictureWindow::NeighboursOf(BEntry* entry)
{
	std::vector<entry_ref> neighbours;
	entry_ref shown;
	if (owner == NULL || entry == NULL || entry->GetRef(&shown) != B_OK)
		return neighbours;
	BAutolock listLock(owner->FolderImagesLock());
	BList* images = owner->folderImages;
	if (images == NULL)
		return neighbours;
	int32 count = images->CountItems();
	int32 at = -1;
	if (currentImagePosition >= 0 && currentImagePosition < count
		&& *static_cast<entry_ref*>(images->ItemAt(currentImagePosition)) == shown) {
		at = currentImagePosition;
	} else {
		for (int32 i = 0; i < count && at < 0; i++)
			if (*static_cast<entry_ref*>(images->ItemAt(i)) == shown)
				at = i;
	}
	if (at < 0)
		return neighbours;
	// Onwards is the likelier step: it is decoded first.
	if (at + 1 < count)
		neighbours.push_back(*static_cast<entry_ref*>(images->ItemAt(at + 1)));
	if (at - 1 >= 0)
		neighbours.push_back(*static_cast<entry_ref*>(images->ItemAt(at - 1)));
	return neighbours;
}

bool ptvPictureWindow::ShowEntry(BEntry* entry)
{
	bool loaded = pictureView->LoadFrom(entry, NeighboursOf(entry));
	pictureView->FrameResized(pictureView->Bounds().Width(), pictureView->Bounds().Height());
	pictureView->Invalidate();
	if (!loaded && pictureView->LastLoadRefused()) {
		// An image that no decoder takes (over the pixel limit, or damaged) says so instead of opening
		// nothing. Asynchronous: the caller (the main window) holds this window's lock.
		char name[B_FILE_NAME_LENGTH] = "";
		entry->GetName(name);
		BString text(Locale->Text(151, "Pictavo cannot show %s: the image is too large or damaged."));
		text.ReplaceFirst("%s", name);
		BAlert* alert = new BAlert(Locale->Text(21, "Warning"), text.String(), Locale->Text(47, "Darn.."), NULL,
			NULL, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		alert->Go(NULL);
	}
	return loaded;
}

void ptvPictureWindow::Hide()
{
	BWindow::Hide();
	if (IsHidden())
		pictureView->ReleaseImages();
}

int32 ptvPictureWindow::ImageCount() const
{
	if (owner == NULL)
		return 0;
	BAutolock listLock(owner->FolderImagesLock());
	return owner->folderImages != NULL ? owner->folderImages->CountItems() : 0;
}

void ptvPictureWindow::ToggleFullScreen()
{
	fullScreen = !fullScreen;
	BMenu* view = menuBar->SubmenuAt(3);
	if (view != NULL && view->ItemAt(0) != NULL)
		view->ItemAt(0)->SetMarked(fullScreen);
	if (fullScreen) {
		savedFrame = Frame();
		SetLook(B_NO_BORDER_WINDOW_LOOK);
		MoveTo(0, 0);
		BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
		ResizeTo(screen.Width(), screen.Height());
	} else {
		SetLook(B_DOCUMENT_WINDOW_LOOK);
		MoveTo(savedFrame.LeftTop());
		ResizeTo(savedFrame.Width(), savedFrame.Height());
	}
}

void ptvPictureWindow::ToggleStretch(int32 itemIndex)
{
	pictureView->stretch = !pictureView->stretch;
	BMenu* image = menuBar->SubmenuAt(1);
	if (image != NULL && image->ItemAt(itemIndex) != NULL)
		image->ItemAt(itemIndex)->SetMarked(pictureView->stretch);
	if (pictureView->bitmap == NULL)
		return;
	BetterScrollView* scrollView = dynamic_cast<BetterScrollView*>(FindView(kScrollViewName));
	if (scrollView != NULL) {
		if (pictureView->stretch)
			scrollView->SetDataRect(BRect(0, 0, 0, 0), false);
		else
			scrollView->SetDataRect(pictureView->ImageBounds(), true);
	}
	pictureView->FrameResized(pictureView->Bounds().Width(), pictureView->Bounds().Height());
}

void ptvPictureWindow::ShowSavePanel()
{
	// One panel per window, shown again for every choice: deleting a panel from inside its own B_CANCEL
	// would wait for the panel's thread while that thread is still closing the panel.
	if (savePanel == NULL) {
		BMessenger target(this);
		savePanel = new BFilePanel(B_SAVE_PANEL, &target, NULL, B_FILE_NODE, false, NULL, NULL, true, true);
	}
	savePanel->Show();
}

// Plain keys and the wheel step through the folder wherever the pointer or the focus is; the views would
// otherwise scroll the picture with them. Command-key shortcuts take the window's usual road.
void ptvPictureWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	int32 modifiers = 0;
	message->FindInt32("modifiers", &modifiers);
	if (message->what == B_MOUSE_WHEEL_CHANGED
		|| (message->what == B_KEY_DOWN && (modifiers & B_COMMAND_KEY) == 0)) {
		MessageReceived(message);
		return;
	}
	BWindow::DispatchMessage(message, handler);
}

void ptvPictureWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kClose:
			Hide();
			if (standalone)
				PostMessage(B_QUIT_REQUESTED);
			break;
		case B_ABOUT_REQUESTED:
			if (owner != NULL)
				owner->PostMessage(message);
			break;
		case B_SIMPLE_DATA:
			be_app->PostMessage(message);
			break;
		case B_SAVE_REQUESTED:
			SaveImage(message);
			break;
		case B_CANCEL: {
			// The panel has hidden itself (saved or cancelled); it is kept for the next "Save As...".
			break;
		}
		case B_KEY_DOWN: {
			int32 key = 0;
			message->FindInt32("raw_char", &key);
			int32 count = ImageCount();
			int32 i = currentImagePosition;
			if (key == B_HOME)
				Navigate(0);
			else if (key == B_END)
				Navigate(count - 1);
			else if (key == B_PAGE_UP && i >= 1)
				Navigate(i - 1);
			else if (key == B_PAGE_DOWN && i < count - 1)
				Navigate(i + 1);
			break;
		}
		case B_MOUSE_WHEEL_CHANGED: {
			float delta = 0;
			message->FindFloat("be:wheel_delta_y", &delta);
			int32 count = ImageCount();
			int32 i = currentImagePosition;
			if (delta > 0 && i < count - 1)
				Navigate(i + 1);
			else if (delta < 0 && i >= 1)
				Navigate(i - 1);
			break;
		}
		case kFullScreen:
			ToggleFullScreen();
			break;
		case kFolderChanged:
			pictureView->Loader()->ReleaseNeighbours();
			break;
		case kSetBackground: {
			BEntry entry(&pictureView->ref, false);
			if (entry.InitCheck() != B_OK)
				break;
			ptvSetBackgroundWindow* background = new ptvSetBackgroundWindow();
			background->Show();
			background->ShowWith(&entry);
			break;
		}
		case kRunEffect: {
			BMessage* copy = new BMessage(*message);
			copy->AddPointer("Window", this);
			thread_id thread = spawn_thread(PluginThread, "PluginThread", B_NORMAL_PRIORITY, copy);
			if (thread < 0 || resume_thread(thread) != B_OK)
				delete copy;
			break;
		}
		case kStretch: {
			int32 index = 0;
			message->FindInt32("index", &index);
			ToggleStretch(index);
			break;
		}
		case kSaveAs: {
			int32 index = 0;
			if (message->FindInt32("index", &index) == B_OK)
				saveFormatIndex = index;
			ShowSavePanel();
			break;
		}
		default:
			BWindow::MessageReceived(message);
	}
}

void ptvPictureWindow::SaveImage(BMessage* message)
{
	entry_ref directory;
	const char* name = NULL;
	if (message->FindRef("directory", &directory) != B_OK || message->FindString("name", &name) != B_OK
		|| name == NULL || pictureView->bitmap == NULL || saveFormatIndex < 0
		|| saveFormatIndex >= static_cast<int32>(saveFormats.size())) {
		return;
	}
	BPath folder;
	BEntry folderEntry(&directory, true);
	if (folderEntry.GetPath(&folder) != B_OK)
		return;
	std::string target = std::string(folder.Path()) + "/" + name;
	// Saved is the full image, never the reduced first frame: wait for it if it is still being decoded.
	if (!pictureView->EnsureFullImage()) {
		BAlert* alert = new BAlert(Locale->Text(21, "Warning"),
			Locale->Text(46, "Failed to save the image on the desired format."), Locale->Text(47, "Darn.."),
			NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
		alert->Go();
		return;
	}

	// Written beside the target and put in place only once the image is complete: a failed translation (or a
	// full disk) leaves an existing file as it was.
	BBitmapStream stream(pictureView->DetachBitmap());
	status_t status;
	{
		BAtomicFile file(target.c_str());
		status = file.InitCheck();
		if (status == B_OK) {
			const SaveFormat& format = saveFormats[saveFormatIndex];
			status = BTranslatorRoster::Default()->Translate(format.translator, &stream, NULL, &file, format.type);
		}
		if (status == B_OK)
			status = file.Commit();
	}
	if (status != B_OK) {
		BAlert* alert = new BAlert(Locale->Text(21, "Warning"),
			Locale->Text(46, "Failed to save the image on the desired format."), Locale->Text(47, "Darn.."),
			NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
		alert->Go();
	}

	BBitmap* bitmap = NULL;
	stream.DetachBitmap(&bitmap);
	pictureView->AttachBitmap(bitmap);
	get_ref_for_path(target.c_str(), &pictureView->ref);
	SetImageTitle(name);
}

int32 ptvPictureWindow::PluginThread(void* data)
{
	BMessage* message = static_cast<BMessage*>(data);
	void* pointer = NULL;
	int32 index = -1;
	message->FindPointer("Window", &pointer);
	message->FindInt32("index", &index);
	ptvPictureWindow* window = static_cast<ptvPictureWindow*>(pointer);
	BMessenger alive(window);

	// The plug-in works on a copy of the shown image, made under the window's lock: the window stays free to
	// step to another image or close while a dialog is open, and the input stays valid until the plug-in
	// returns. A result for an image that is no longer shown is dropped.
	// The loader is the main window's, which outlives every viewer (the application quits them first); it
	// keeps the add-on loaded until EndUse, even once this viewer is gone.
	ptvPluginInterfaceManager* loader = NULL;
	ptvPlugin* plugin = NULL;
	BBitmap* input = NULL;
	uint32 generation = 0;
	if (window != NULL && alive.LockTarget()) {
		// The effect works on the full image: a reduced first frame waits for it here.
		if (index >= 0 && index < static_cast<int32>(window->effectsMap.size()) && window->owner != NULL
			&& window->pictureView->EnsureFullImage()) {
			loader = window->owner->pluginManager;
			plugin = loader != NULL ? loader->BeginUse(window->effectsMap[index]) : NULL;
		}
		if (plugin != NULL) {
			input = new BBitmap(*window->pictureView->bitmap);
			generation = window->pictureView->generation;
		}
		window->Unlock();
	}
	if (plugin == NULL) {
		delete message;
		return 0;
	}

	BBitmap* out = NULL;
	status_t result = plugin->ProcessImage(input, &out);
	loader->EndUse();
	delete input;

	if (result == B_OK && out != NULL && alive.LockTarget()) {
		ptvBigPicture* view = window->pictureView;
		if (view->generation == generation) {
			view->ReplaceBitmap(out);
			out = NULL;
			BetterScrollView* scrollView = dynamic_cast<BetterScrollView*>(window->FindView(kScrollViewName));
			if (scrollView != NULL)
				scrollView->SetDataRect(view->bitmap->Bounds(), true);
			view->FrameResized(view->Bounds().Width(), view->Bounds().Height());
			view->child->Invalidate();
			window->SetImageTitle(view->ref.name);
		}
		window->Unlock();
	}
	delete out;
	delete message;
	return 0;
}
