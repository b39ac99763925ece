/*
 * Lets the user turn one image into the desktop background. ShowWith stores the image's entry,
 * decodes and scales the preview without holding the window's lock, then takes the lock again to
 * install the result for the view to draw. "Ok" runs Apply, which settles the file's path, writes
 * the record to the desktop folder and then tells the file manager to refresh, so the record is in
 * place before anyone is asked to read it. The preview, its rectangle and the image are shared
 * between the caller's thread and the window's, which is why ShowWith changes them under the lock.
 */
#include "ptvSetBackgroundWindow.h"

#include <Alert.h>
#include <AtomicFile.h>
#include <Bitmap.h>
#include <Button.h>
#include <CheckBox.h>
#include <FindDirectory.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <Path.h>
#include <PopUpMenu.h>
#include <Screen.h>
#include <TranslationUtils.h>
#include <fs_attr.h>

#include "BitmapUtil.h"
#include "ptvBrowserSettings.h"

#include <string.h>
#include <sys/stat.h>

#include <memory>

namespace {

// The view is created under this name and ShowWith looks it up by the same name, so both must use
// this constant.
const char* const kViewName = "ptvSetBackgroundWindow::View";
const char* const kTrackerSignature = "application/x-vnd.Be-TRAK";
const char* const kBackgroundAttribute = "be:bgndimginfo";
// The file manager answers at once or not at all: a few seconds, so that the window never hangs.
const bigtime_t kTrackerTimeout = 3000000;
// A file manager that never says B_BAD_INDEX must not keep the window asking for ever.
const int32 kMaxTrackerWindows = 256;

void ShowError(const char* text)
{
	BAlert* alert = new BAlert(ptv_text(57, "Error!"), text, ptv_text(59, "Darn"), NULL, NULL, B_WIDTH_AS_USUAL,
		B_INFO_ALERT);
	alert->Go();
}

// Compares device and inode, so two spellings of a path, or a link and its file, count as the
// same. If either file is missing the answer is false, which lets BackgroundPath make a first
// copy.
bool SameFile(const char* one, const char* other)
{
	struct stat a, b;
	return stat(one, &a) == 0 && stat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}

// Builds the window 315 by 300 at an off-screen position and moves it to 100,100 once its controls
// are in place. It does not show itself. The inverted previewRect goes with the NULL preview, for
// which Draw paints nothing.
ptvSetBackgroundWindow::ptvSetBackgroundWindow()
	: BWindow(BRect(-415, -400, -100, -100), "Pictavo SetBackground", B_TITLED_WINDOW_LOOK,
		  B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE),
	  okButton(NULL), cancelButton(NULL), placementField(NULL), copyCheckBox(NULL), preview(NULL),
	  previewRect(0, 0, -1, -1)
{
	ptvSetBackgroundWindow_View* view = new ptvSetBackgroundWindow_View(Bounds());
	view->SetViewColor(216, 216, 216);
	AddChild(view);

	const uint32 resizing = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;
	okButton = new BButton(BRect(265, 270, 305, 290), NULL, ptv_text(50, "Ok"), new BMessage(kOk), resizing, flags);
	cancelButton = new BButton(BRect(205, 270, 255, 290), NULL, ptv_text(51, "Cancel"), new BMessage(kCancel),
		resizing, flags);
	view->AddChild(okButton);
	view->AddChild(cancelButton);

	// The order of the items matters: WriteBackgroundRecord turns the marked item's position into
	// the stored mode. Choosing an item needs no case in MessageReceived, because the mark is read
	// only on "Ok".
	BPopUpMenu* placements = new BPopUpMenu("", true, true);
	placements->AddItem(new BMenuItem(ptv_text(52, "Centered"), new BMessage(kPlacement)));
	BMenuItem* scaled = new BMenuItem(ptv_text(53, "Scaled to Fit"), new BMessage(kPlacement));
	placements->AddItem(scaled);
	placements->AddItem(new BMenuItem(ptv_text(54, "Tiled"), new BMessage(kPlacement)));
	scaled->SetMarked(true);
	placementField = new BMenuField(BRect(10, 240, 305, 260), NULL, ptv_text(55, "Background Placement"), placements,
		resizing, flags);
	placementField->SetDivider(210);
	view->AddChild(placementField);

	copyCheckBox = new BCheckBox(BRect(10, 215, 305, 230), NULL,
		ptv_text(56, "Copy image to \"(Home)/Backgrounds\" and set from there?"), new BMessage(kCopy), resizing,
		flags);
	view->AddChild(copyCheckBox);

	MoveTo(100, 100);
}

ptvSetBackgroundWindow::~ptvSetBackgroundWindow()
{
	delete preview;
}

void
ptvSetBackgroundWindow::ShowWith(BEntry* entry)
{
	BPath path;
	entry_ref ref;
	if (entry == NULL || entry->GetRef(&ref) != B_OK)
		return;
	entry->GetPath(&path);
	// Called on the viewer's thread while the window may already show (the viewer shows it first) and may be
	// closed at any moment: the window is reached only through a messenger, which fails once it is gone.
	// "Ok" pressed while the preview is still being decoded sets this image instead of finding none.
	BMessenger self(this);
	if (!self.LockTarget())
		return;
	image = ref;
	// The lock is released while the image is decoded and scaled, which can take long for a large
	// file, so the window keeps answering meanwhile.
	Unlock();

	// The preview has the screen's proportions, whatever the placement: it shows the desktop's shape.
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	// The preview is 200 high and as wide as the ratio asks. With the 4:3 fallback, used when the
	// screen reports no height, width is about 266.7 and left becomes (315 - 266.7) / 2, about
	// 24.2.
	float ratio = screen.Height() > 0 ? (screen.right - screen.left) / (screen.bottom - screen.top) : 4.0f / 3.0f;
	float width = 200 * ratio;
	BBitmap* scaled = NULL;
	if (path.Path() != NULL) {
		std::unique_ptr<BBitmap> decoded(BTranslationUtils::GetBitmap(path.Path()));
		if (decoded)
			scaled = ConvertBitmap(decoded.get(), BRect(0, 0, width, 200), B_RGBA32, false);
	}

	// If the window closed during the decoding, nobody takes over the scaled bitmap, so it is
	// freed here.
	if (!self.LockTarget()) {
		delete scaled;
		return;
	}
	// Replaced under the lock, because Draw uses the bitmap on the window's thread and must not
	// meet a deleted one. An image that could not be decoded leaves preview NULL and so clears an
	// earlier picture.
	delete preview;
	preview = scaled;
	BRect bounds = Bounds();
	float left = (bounds.right - bounds.left - width) * 0.5f;
	previewRect = BRect(left, 5, left + width, 205);
	if (IsHidden())
		Show();
	if (BView* view = FindView(kViewName))
		view->Invalidate();
	Unlock();
}

void
ptvSetBackgroundWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kOk:
			if (Apply())
				PostMessage(B_QUIT_REQUESTED);
			break;
		case kCancel:
			PostMessage(B_QUIT_REQUESTED);
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

bool
ptvSetBackgroundWindow::QuitRequested()
{
	return true;
}

bool
ptvSetBackgroundWindow::Apply()
{
	std::string background;
	if (!BackgroundPath(&background))
		return false;
	WriteBackgroundRecord(background.c_str());
	TellTracker();
	return true;
}

bool
ptvSetBackgroundWindow::BackgroundPath(std::string* background)
{
	BPath source(&image);
	if (source.InitCheck() != B_OK)
		return false;
	if (copyCheckBox->Value() != B_CONTROL_ON) {
		*background = source.Path();
		return true;
	}

	BPath home;
	if (find_directory(B_USER_DIRECTORY, &home) != B_OK) {
		ShowError(ptv_text(58,
			"Failed to locate your home directory!\nPictavo failed to set this image as the background."));
		return false;
	}
	std::string folder = std::string(home.Path()) + "/Backgrounds";
	struct stat info;
	// A folder that cannot be made shows up as a failed copy below, which is where the user is
	// told.
	if (lstat(folder.c_str(), &info) != 0)
		mkdir(folder.c_str(), 0755);
	std::string target = folder + "/" + source.Leaf();

	// The copy goes to a temporary name beside the target and replaces it only when complete, so a failure
	// leaves both the old copy and the current background as they were.
	status_t status = B_OK;
	// An image that already lies in "Backgrounds" is its own target; the copy is skipped and its
	// path used directly.
	if (!SameFile(source.Path(), target.c_str()))
		status = copy_file_atomically(source.Path(), target.c_str());
	if (status != B_OK) {
		ShowError(ptv_text(128,
			"Pictavo could not copy this image to \"(Home)/Backgrounds\".\nThe background was not changed."));
		return false;
	}
	*background = target;
	return true;
}

void
ptvSetBackgroundWindow::WriteBackgroundRecord(const char* path)
{
	BMenu* menu = placementField->Menu();
	int32 position = menu->IndexOf(menu->FindMarked());
	// Position 0 (Centered) gives mode 1, position 2 (Tiled) gives 3, and anything else, including
	// Scaled to Fit at position 1, gives 2.
	int32 mode = position == 0 ? 1 : position == 2 ? 3 : 2;

	BMessage record(0);
	record.AddString("be:bgndimginfopath", path);
	record.AddInt32("be:bgndimginfoworkspaces", -1);
	record.AddInt32("be:bgndimginfomode", mode);
	record.AddPoint("be:bgndimginfooffset", BPoint(0, 0));
	record.AddBool("be:bgndimginfoerasetext", true);
	ssize_t size = record.FlattenedSize();
	if (size <= 0)
		return;
	std::unique_ptr<char[]> flat(new char[size]);
	if (record.Flatten(flat.get(), size) != B_OK)
		return;

	// The desktop folder and its record are made when missing, so that the choice is kept.
	BPath desktop;
	if (find_directory(B_DESKTOP_DIRECTORY, &desktop, true) != B_OK)
		return;
	BNode node(desktop.Path());
	if (node.InitCheck() != B_OK)
		return;
	attr_info info;
	// An existing attribute keeps the type it was stored with; B_MESSAGE_TYPE is used when there
	// is none to read.
	type_code type = node.GetAttrInfo(kBackgroundAttribute, &info) == B_OK ? info.type : static_cast<type_code>(B_MESSAGE_TYPE);
	node.WriteAttr(kBackgroundAttribute, type, 0, flat.get(), static_cast<size_t>(size));
}

// Looks for the file manager window that shows the desktop folder and sends a refresh to its
// poses. Each index takes up to two requests: one for the messenger of the window's poses, one for
// the folder they show. B_BAD_INDEX on the first marks the end of the windows. A window without a
// usable answer is passed over, while a failed or timed-out send ends the search, so a silent file
// manager costs one timeout and not one per index.
void
ptvSetBackgroundWindow::TellTracker()
{
	BMessenger tracker(kTrackerSignature);
	if (!tracker.IsValid())
		return;
	BPath desktop;
	if (find_directory(B_DESKTOP_DIRECTORY, &desktop) != B_OK)
		return;
	for (int32 i = 0; i < kMaxTrackerWindows; i++) {
		BMessage request(B_GET_PROPERTY);
		// Specifiers are resolved last added first: this pair reads as the Poses of Window i, and
		// the three below as the Path of the Poses of Window i.
		request.AddSpecifier("Poses");
		request.AddSpecifier("Window", i);
		BMessage reply;
		if (tracker.SendMessage(&request, &reply, kTrackerTimeout, kTrackerTimeout) != B_OK)
			return;
		if (reply.what == B_MESSAGE_NOT_UNDERSTOOD && reply.GetInt32("error", B_OK) == B_BAD_INDEX)
			return;
		BMessenger poses;
		if (reply.FindMessenger("result", &poses) != B_OK)
			continue;

		BMessage pathRequest(B_GET_PROPERTY);
		pathRequest.AddSpecifier("Path");
		pathRequest.AddSpecifier("Poses");
		pathRequest.AddSpecifier("Window", i);
		BMessage pathReply;
		if (tracker.SendMessage(&pathRequest, &pathReply, kTrackerTimeout, kTrackerTimeout) != B_OK)
			return;
		entry_ref ref;
		if (pathReply.what == B_MESSAGE_NOT_UNDERSTOOD || pathReply.FindRef("result", &ref) != B_OK)
			continue;
		BPath shown(&ref);
		if (shown.Path() != NULL && strcmp(shown.Path(), desktop.Path()) == 0) {
			BMessage refresh('Tbgr');
			poses.SendMessage(&refresh, static_cast<BHandler*>(NULL));
			return;
		}
	}
}

ptvSetBackgroundWindow_View::ptvSetBackgroundWindow_View(BRect frame)
	: BView(frame, kViewName, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS)
{
	SetHighColor(0, 0, 0, 255);
}

ptvSetBackgroundWindow_View::~ptvSetBackgroundWindow_View()
{
}

void
ptvSetBackgroundWindow_View::Draw(BRect)
{
	ptvSetBackgroundWindow* window = dynamic_cast<ptvSetBackgroundWindow*>(Window());
	if (window == NULL || window->Preview() == NULL)
		return;
	BRect frame = window->PreviewRect();
	DrawBitmap(window->Preview(), frame);
	// The frame is grown by one pixel on each side so that it runs around the picture and covers
	// none of it: top 5 and bottom 205 become 4 and 206.
	StrokeRect(frame.InsetByCopy(-1, -1));
}
