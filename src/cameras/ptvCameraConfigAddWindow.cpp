/*
 * Lets the user pair a name with a camera model and saves the pair through BDCPInterface. The
 * constructor merges the model lists of the loaded add-ons into menu entries, marks the model
 * being edited and shows the window. Picking a model copies its label into the name field, and Ok
 * runs Store, which checks the input, changes the manager and only then asks the window to close
 * and notifies the owner. Rejected input leaves the window open for another try.
 */
#include "ptvCameraConfigAddWindow.h"

#include "ptvBDCP.h"
#include "ptvBDCPInterface.h"
#include "ptvBrowserSettings.h"
#include "ptvCameraConfigWindow.h"

#include <Alert.h>
#include <Button.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <TextControl.h>

#include <string.h>

#include <string>
#include <unordered_map>

ptvCameraConfigAddWindow::ptvCameraConfigAddWindow(ptvCameraConfigWindow* owner, const char* name,
	const char* model, int mode)
	:
	BWindow(BRect(100, 100, 400, 195), ptv_text(122, "Add Camera ..."), B_TITLED_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
	owner(owner),
	mode(mode)
{
	// The name and model passed in may belong to a definition that Store later deletes, so the
	// name is copied and the model is only compared while the constructor runs.
	if (name != NULL)
		previousName = name;

	BView* background = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	background->SetViewColor(216, 216, 216);
	AddChild(background);

	BuildModelEntries();
	// Radio mode keeps a single item marked, which is what Store looks up with FindMarked. When no
	// add-on lists the edited model, nothing is marked and Ok asks for a choice.
	BPopUpMenu* menu = new BPopUpMenu("", true, true, B_ITEMS_IN_COLUMN);
	for (int32 i = 0; i < models.CountItems(); i++) {
		camString* entry = static_cast<camString*>(models.ItemAt(i));
		BMenuItem* item = new BMenuItem(entry->name, new BMessage(PTV_CAM_CMD_MODEL));
		if (model != NULL && strcmp(model, entry->name) == 0)
			item->SetMarked(true);
		menu->AddItem(item);
	}
	modelField = new BMenuField(BRect(5, 5, 295, 30), NULL, ptv_text(121, "Digital Camera List"), menu,
		static_cast<uint32>(B_FOLLOW_LEFT | B_FOLLOW_TOP), B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(modelField);

	nameControl = new BTextControl(BRect(5, 35, 295, 60), NULL, ptv_text(17, "Name"), name != NULL ? name : "",
		NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(nameControl);

	okButton = new BButton(BRect(235, 65, 295, 90), NULL, ptv_text(50, "Ok"), new BMessage(PTV_CAM_CMD_OK),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(okButton);
	cancelButton = new BButton(BRect(170, 65, 230, 90), NULL, ptv_text(51, "Cancel"),
		new BMessage(PTV_CAM_CMD_CANCEL), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(cancelButton);

	Show();
}

ptvCameraConfigAddWindow::~ptvCameraConfigAddWindow()
{
	for (int32 i = 0; i < models.CountItems(); i++)
		delete static_cast<camString*>(models.ItemAt(i));
	models.MakeEmpty();
}

// The entries belong to models; the map only borrows them. With add-on 0 listing A and B and
// add-on 1 listing B and C, the menu gets A, B and C, whose add-on lists are {0}, {0, 1} and {1}.
void
ptvCameraConfigAddWindow::BuildModelEntries()
{
	if (BDCPInterface == NULL)
		return;
	// Add-ons on libraries such as libgphoto2 list thousands of models: look entries up by name.
	std::unordered_map<std::string, camString*> byName;
	BList* addOns = BDCPInterface->AddOns();
	for (int32 a = 0; a < addOns->CountItems(); a++) {
		BList* supported = static_cast<ptvBDCP*>(addOns->ItemAt(a))->SupportedCameras();
		for (int32 m = 0; m < supported->CountItems(); m++) {
			const char* name = static_cast<const char*>(supported->ItemAt(m));
			auto found = byName.find(name);
			if (found != byName.end()) {
				found->second->addOns.push_back(a);
				continue;
			}
			camString* entry = new camString(name);
			entry->addOns.push_back(a);
			models.AddItem(entry);
			byName.emplace(name, entry);
		}
	}
}

void
ptvCameraConfigAddWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case PTV_CAM_CMD_MODEL: {
			BMenuItem* item = NULL;
			if (message->FindPointer("source", reinterpret_cast<void**>(&item)) != B_OK || item == NULL) {
				int32 index = -1;
				message->FindInt32("index", &index);
				item = modelField->Menu()->ItemAt(index);
			}
			if (item != NULL)
				nameControl->SetText(item->Label());
			break;
		}
		case PTV_CAM_CMD_OK:
			Store();
			break;
		case PTV_CAM_CMD_CANCEL:
			PostMessage(B_QUIT_REQUESTED);
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

void
ptvCameraConfigAddWindow::Store()
{
	BMenuItem* marked = modelField->Menu()->FindMarked();
	if (marked == NULL) {
		Warn(ptv_text(124, "You must select a Digital Camera."));
		return;
	}
	if (BDCPInterface == NULL)
		return;

	const char* name = nameControl->Text();
	bool taken = false;
	BList* definitions = BDCPInterface->Definitions();
	for (int32 i = 0; i < definitions->CountItems(); i++) {
		camDef* definition = static_cast<camDef*>(definitions->ItemAt(i));
		// While editing, the definition's own old name is no clash; without this, changing just
		// the model would be refused.
		if (mode == 1 && previousName == definition->name)
			continue;
		if (strcmp(definition->name, name) == 0) {
			Warn(ptv_text(123,
				"There is already a camera defined with the name you wrote. Please choose another name."));
			taken = true;
		}
	}
	if (taken)
		return;

	// The texts are copied first: the manager's calls must not pull them from under us.
	BString newName(name);
	BString model(marked->Label());
	// Editing is a removal followed by an addition, so the edited definition moves to the end of
	// the list.
	if (mode == 1)
		BDCPInterface->RemoveCamDef(previousName.String());
	BDCPInterface->AddCamDef(newName.String(), model.String());

	// This only queues the request. The window's own thread, which is running Store, handles it
	// after the method returns, so owner and mode can still be read below.
	PostMessage(B_QUIT_REQUESTED);
	BMessage stored(PTV_CAM_NOTE_STORED);
	stored.AddInt32("arg", mode);
	BMessenger(owner).SendMessage(&stored);
}

void
ptvCameraConfigAddWindow::Warn(const char* text)
{
	BAlert* alert = new BAlert(ptv_text(21, "Warning"), text, ptv_text(50, "Ok"), NULL, NULL, B_WIDTH_AS_USUAL,
		B_INFO_ALERT);
	alert->Go();
}

bool
ptvCameraConfigAddWindow::QuitRequested()
{
	return true;
}
