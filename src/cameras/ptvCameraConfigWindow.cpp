/*
 * Shows the manager's camera definitions as rows and turns clicks into changes of them. The
 * buttons and the list send messages to the window, and MessageReceived acts on the current
 * selection, either directly through BDCPInterface or by opening an add window that answers with
 * PTV_CAM_NOTE_STORED. After a change the rows are rebuilt from the manager, which keeps row i and
 * definition i the same camera, and modified is set for the notice at closing.
 */
#include "ptvCameraConfigWindow.h"

#include "ptvBDCPInterface.h"
#include "ptvBrowserSettings.h"
#include "ptvCameraConfigAddWindow.h"

#include <Alert.h>
#include <Button.h>
#include <ListItem.h>
#include <ListView.h>
#include <ScrollView.h>
#include <StringView.h>

ptvCameraConfigWindow::ptvCameraConfigWindow()
	:
	BWindow(BRect(100, 100, 400, 400), ptv_text(115, "Pictavo Camera Config"), B_TITLED_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
	modified(0)
{
	BView* background = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	background->SetViewColor(216, 216, 216);
	AddChild(background);

	caption = new BStringView(BRect(5, 5, 225, 20), NULL, ptv_text(117, "Configured Cameras"),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	background->AddChild(caption);

	list = new BListView(BRect(5, 25, 211, 296), NULL, B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
	FillList();
	list->SetSelectionMessage(new BMessage(PTV_CAM_CMD_SELECTION));
	// A double click or Enter on a row takes the same path as the Edit button.
	list->SetInvocationMessage(new BMessage(PTV_CAM_CMD_EDIT));
	background->AddChild(new BScrollView(NULL, list, 0, 0, false, true, B_FANCY_BORDER));

	addButton = new BButton(BRect(230, 25, 296, 50), NULL, ptv_text(118, "Add..."),
		new BMessage(PTV_CAM_CMD_ADD), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(addButton);
	removeButton = new BButton(BRect(230, 55, 296, 80), NULL, ptv_text(119, "Remove"),
		new BMessage(PTV_CAM_CMD_REMOVE), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	removeButton->SetEnabled(false);
	background->AddChild(removeButton);
	editButton = new BButton(BRect(230, 85, 296, 110), NULL, ptv_text(120, "Edit"),
		new BMessage(PTV_CAM_CMD_EDIT), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	editButton->SetEnabled(false);
	background->AddChild(editButton);

	Show();
}

ptvCameraConfigWindow::~ptvCameraConfigWindow()
{
	EmptyList();
}

// Adds one row per definition without clearing the list, so a refill has to call EmptyList first.
void
ptvCameraConfigWindow::FillList()
{
	if (BDCPInterface == NULL)
		return;
	BList* definitions = BDCPInterface->Definitions();
	for (int32 i = 0; i < definitions->CountItems(); i++)
		list->AddItem(new BStringItem(static_cast<camDef*>(definitions->ItemAt(i))->name));
}

// The list view does not delete its items, so each is taken out and deleted here. Once the list is
// empty the index is -1, RemoveItem returns null and the loop ends.
void
ptvCameraConfigWindow::EmptyList()
{
	while (BListItem* item = list->RemoveItem(list->CountItems() - 1))
		delete item;
}

void
ptvCameraConfigWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case PTV_CAM_CMD_ADD:
			new ptvCameraConfigAddWindow(this, NULL, NULL, 0);
			break;
		case PTV_CAM_CMD_REMOVE: {
			// Without a selection the index is -1, ItemAt gives null and the cast passes it on to
			// the check below.
			BStringItem* row = dynamic_cast<BStringItem*>(list->ItemAt(list->CurrentSelection()));
			if (row == NULL || BDCPInterface == NULL)
				break;
			// The text belongs to the row, so the removal has to come before EmptyList deletes it.
			BDCPInterface->RemoveCamDef(row->Text());
			EmptyList();
			FillList();
			modified = 1;
			// The selection went with the rows, and no selection message says so.
			removeButton->SetEnabled(false);
			editButton->SetEnabled(false);
			break;
		}
		case PTV_CAM_CMD_EDIT: {
			int32 index = list->CurrentSelection();
			if (index < 0 || BDCPInterface == NULL)
				break;
			camDef* definition = static_cast<camDef*>(BDCPInterface->Definitions()->ItemAt(index));
			if (definition != NULL)
				new ptvCameraConfigAddWindow(this, definition->name, definition->camera, 1);
			break;
		}
		case PTV_CAM_CMD_SELECTION: {
			bool selected = list->CurrentSelection() >= 0;
			removeButton->SetEnabled(selected);
			editButton->SetEnabled(selected);
			break;
		}
		case PTV_CAM_NOTE_STORED:
			EmptyList();
			FillList();
			modified = 1;
			removeButton->SetEnabled(false);
			editButton->SetEnabled(false);
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

bool
ptvCameraConfigWindow::QuitRequested()
{
	// A removal or a stored definition sets modified, merely opening an add window does not;
	// closing goes ahead either way.
	if (modified) {
		BAlert* alert = new BAlert(ptv_text(21, "Warning"),
			ptv_text(95, "You must restart Pictavo for modifications to take effect."), ptv_text(50, "Ok"), NULL,
			NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
		alert->Go();
	}
	return true;
}
