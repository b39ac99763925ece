/*
 * Runs the dialog in which a manipulator is picked and applied. The constructor fills the list
 * and, in step with it, manipulatorIds, so a row number leads to a library id. Button and list
 * messages arrive in MessageReceived, which passes them to Apply or Configure. The used flag links
 * Apply to QuitRequested, which keeps or discards the copy in *out.
 */
#include "ptvIMWindow.h"

#include <Bitmap.h>
#include <Button.h>
#include <ListItem.h>
#include <ListView.h>
#include <ScrollView.h>
#include <StringView.h>
#include <View.h>

#include <Colors.h>
#include <ImageManip.h>

#include "BModalWindow.h"
#include "ptvIMOpenWindows.h"

namespace {

const uint32 kSelected = 'sltd';
// Sent by the button and by a double click in the list, so both take the same path through Apply.
const uint32 kUse = 'buse';
const uint32 kConfig = 'bcfg';

}

ptvIMWindow::ptvIMWindow(BBitmap* input, BBitmap** output)
	: BWindow(BRect(100, 100, 400, 375), "LibImageManip Plugin", B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
	  in(input), out(output), used(false), list(NULL), useButton(NULL), configButton(NULL), caption(NULL)
{
	IMWindows_Add(this);

	BView* background = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	background->SetViewColor(BeBackgroundGrey);

	caption = new BStringView(BRect(5, 5, 225, 20), NULL, "LibImageManip Plugin List", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW);
	background->AddChild(caption);

	list = new BListView(BRect(5, 25, 211, 270), NULL, B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
	{
		// The accessor only lends the copy to the library for the listing.
		BBitmapAccessor accessor(*out, NULL);
		accessor.SetDispose(false);
		// Starts as NULL so that the delete[] below does nothing if the library delivers no array.
		image_addon_id* ids = NULL;
		int32 count = 0;
		if (Image_GetManipulators(&accessor, NULL, &ids, &count) == B_OK) {
			for (int32 i = 0; i < count; i++) {
				const char* name = NULL;
				int32 category = 0;
				int32 version = 0;
				uint32 flags = 0;
				// An add-on without information or a name gets neither a row nor an id. With ids
				// 7, 8 and 9 where 8 fails, row 1 shows 9 and manipulatorIds[1] is 9.
				if (Image_GetAddonInfo(ids[i], &name, &category, &version, &flags) == B_OK && name != NULL) {
					list->AddItem(new BStringItem(name, 0, true));
					manipulatorIds.push_back(ids[i]);
				}
			}
		}
		delete[] ids;
	}
	list->SetSelectionMessage(new BMessage(kSelected));
	list->SetInvocationMessage(new BMessage(kUse));
	background->AddChild(new BScrollView(NULL, list, 0, 0, false, true, B_FANCY_BORDER));

	useButton = new BButton(BRect(230, 25, 295, 50), NULL, "Use", new BMessage(kUse), B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE);
	// Stays disabled until a kSelected message reports a selected row.
	useButton->SetEnabled(false);
	background->AddChild(useButton);
	configButton = new BButton(BRect(230, 55, 295, 80), NULL, "Config", new BMessage(kConfig),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	configButton->SetEnabled(false);
	background->AddChild(configButton);

	AddChild(background);
}

ptvIMWindow::~ptvIMWindow()
{
	// The list does not own its items.
	for (int32 i = list->CountItems() - 1; i >= 0; i--)
		delete list->RemoveItem(i);
	IMWindows_Remove(this);
}

int32 ptvIMWindow::SelectedId() const
{
	// CurrentSelection is negative when no row is selected; that case and a row without an id both
	// give -1.
	int32 selection = list->CurrentSelection();
	if (selection < 0 || selection >= static_cast<int32>(manipulatorIds.size()))
		return -1;
	return manipulatorIds[selection];
}

void ptvIMWindow::Apply()
{
	int32 id = SelectedId();
	// A second invocation already queued behind the first must not apply the manipulator twice.
	if (id < 0 || used)
		return;
	// Set before the quit request is posted, so QuitRequested finds it and leaves *out to the
	// host.
	used = true;
	BBitmapAccessor accessor(*out, NULL);
	accessor.SetDispose(false);
	Image_Manipulate(id, NULL, &accessor, NULL, false);
	PostMessage(B_QUIT_REQUESTED);
}

void ptvIMWindow::Configure()
{
	int32 id = SelectedId();
	if (id < 0)
		return;
	BView* view = NULL;
	// An add-on may have no view to offer; then no window opens.
	if (Image_MakeConfigurationView(id, NULL, NULL, &view) != B_OK || view == NULL)
		return;
	BModalWindow* window = new BModalWindow(BRect(100, 100, 400, 375), "Configuration", B_TITLED_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	// The window owns the view from here on and deletes it with itself.
	window->AddChild(view);
	window->ResizeTo(view->Bounds().Width(), view->Bounds().Height());
	window->MoveTo(100, 100);
	// Show starts the window's own thread, so this returns at once and the dialog stays
	// responsive.
	window->Show();
}

void ptvIMWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kSelected: {
			// The message also comes when a selection is cleared, which disables both buttons
			// again.
			bool selected = list->CurrentSelection() >= 0;
			useButton->SetEnabled(selected);
			configButton->SetEnabled(selected);
			break;
		}
		case kUse:
			Apply();
			break;
		case kConfig:
			Configure();
			break;
		default:
			BWindow::MessageReceived(message);
	}
}

bool ptvIMWindow::QuitRequested()
{
	if (!used) {
		delete *out;
		*out = NULL;
	}
	return true;
}
