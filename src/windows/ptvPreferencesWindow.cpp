/*
 * Shows the viewer's settings in four boxes and writes a choice to the settings when it is made,
 * with no Ok or Cancel step. The constructor fills the controls from the stored values; afterwards
 * MessageReceived turns their messages back into settings. The mouse behaviours share one table
 * that links a message code to its setting key, while language, caching, application and colour
 * have their own cases. Closing stores the application text once more and then notifies the owner
 * window.
 */
#include "ptvPreferencesWindow.h"

#include <Alert.h>
#include <Box.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <TextControl.h>
#include <View.h>

#include "BColorShowControl.h"
#include "ColorPacking.h"
#include "ptvBrowserSettings.h"
#include "ptvLocale.h"
#include "ptvWindow.h"

#include <string.h>

#include <initializer_list>
#include <utility>

namespace {

// One choice: its text id and built-in text.
typedef std::pair<int, const char*> Choice;

// The setting each behaviour message stores.
struct Behaviour {
	uint32 what;
	const char* key;
};

// Used in both directions: AddBehaviourField reads the setting to mark an item, and
// MessageReceived writes it. A new behaviour needs a row here, or its choice would be passed over
// when the message arrives.
const Behaviour kBehaviours[] = {
	{ptvPreferencesWindow::kSelectBehaviour, "ptvFileListView::selectBehaviour"},
	{ptvPreferencesWindow::kInvokeBehaviour, "ptvFileListView::invokeBehaviour"},
	{ptvPreferencesWindow::kFileListWheel, "ptvFileListView::FileListViewWheelMouseBehaviour"},
	{ptvPreferencesWindow::kLeftButton, "ptvTumbnailView::leftButtonBehaviour"},
	{ptvPreferencesWindow::kMiddleButton, "ptvTumbnailView::middleButtonBehaviour"},
	{ptvPreferencesWindow::kRightButton, "ptvTumbnailView::rightButtonBehaviour"},
	{ptvPreferencesWindow::kTumbnailWheel, "ptvTumbnailView::TumbnailViewWheelMouseBehaviour"},
	{ptvPreferencesWindow::kDoubleClick, "ptvTumbnailView::doubleButtonBehaviour"},
};

// NULL means that the message is not a behaviour choice, which lets MessageReceived go on to its
// switch.
const char* KeyFor(uint32 what)
{
	for (const Behaviour& behaviour : kBehaviours) {
		if (behaviour.what == what)
			return behaviour.key;
	}
	return NULL;
}

const uint32 kFieldFlags = B_WILL_DRAW | B_NAVIGABLE;
const uint32 kFollow = B_FOLLOW_LEFT | B_FOLLOW_TOP;

BBox* AddBox(BView* parent, BRect frame, int id, const char* label)
{
	BBox* box = new BBox(frame, NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		B_FANCY_BORDER);
	box->SetLabel(ptv_text(id, label));
	parent->AddChild(box);
	return box;
}

BPopUpMenu* NewMenu()
{
	// Radio mode keeps a single item marked, and the field takes its label from that item.
	return new BPopUpMenu("", true, true);
}

// A behaviour field: its items in order, the one at the stored value marked (none when the value is out
// of range, so the field shows no label until the user chooses).
BMenuField* AddBehaviourField(BBox* box, float top, int labelId, const char* label, uint32 what,
	std::initializer_list<Choice> choices)
{
	BPopUpMenu* menu = NewMenu();
	// The position in this list is the stored value, so reordering or inserting choices changes
	// the meaning of settings already saved. An item owns its message, so they cannot share one.
	for (const Choice& choice : choices)
		menu->AddItem(new BMenuItem(ptv_text(choice.first, choice.second), new BMessage(what)));
	// An unset key gives -1, for which ItemAt finds no item.
	int value = ptv_setting_int(KeyFor(what), -1);
	if (BMenuItem* marked = menu->ItemAt(value))
		marked->SetMarked(true);
	BMenuField* field = new BMenuField(BRect(5, top, 305, top + 25), NULL, ptv_text(labelId, label), menu,
		kFollow, kFieldFlags);
	box->AddChild(field);
	return field;
}

}

// The owner is held through a messenger, so a null owner, or one that quits first, only means that
// the closing note is not delivered.
ptvPreferencesWindow::ptvPreferencesWindow(BWindow* ownerWindow)
	: BWindow(BRect(100, 100, 420, 565), ptv_text(2, "Preferences"), B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		  B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	  owner(ownerWindow != NULL ? BMessenger(ownerWindow, ownerWindow) : BMessenger()), background(NULL),
	  languagesField(NULL), preferedApplication(NULL), backColor(NULL)
{
	background = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	background->SetViewColor(216, 216, 216);
	AddChild(background);

	const Choice doNothing(61, "Do Nothing");
	const Choice openImageNotFolder(62, "Open Image and don't Open Folder");
	const Choice openImageOrFolder(63, "Open Image or Folder");
	const Choice oneItem(67, "Scroll View Up/Down 1 item");
	const Choice onePage(68, "Scroll View Up/Down 1 page");
	const Choice openImage(72, "Open Image");

	boxes[0] = AddBox(background, BRect(5, 5, 315, 115), 60, "FolderView's Mouse behaviour");
	AddBehaviourField(boxes[0], 20, 64, "Select (Single Click)", kSelectBehaviour,
		{doNothing, openImageNotFolder, openImageOrFolder});
	AddBehaviourField(boxes[0], 50, 66, "Invoke (Double Click)", kInvokeBehaviour,
		{doNothing, openImageNotFolder, openImageOrFolder, Choice(65, "Open Folder and don't Open Image")});
	AddBehaviourField(boxes[0], 80, 70, "MouseWheel", kFileListWheel,
		{doNothing, oneItem, onePage, Choice(69, "Scroll View Up/Down 1 item and select it")});

	boxes[1] = AddBox(background, BRect(5, 125, 315, 295), 71, "TumbnailView's Mouse behaviour");
	// Shared by the three button fields, so a value means the same in each of them: 2 is "Open
	// Menu" and 3 is "Drag&Drop".
	std::initializer_list<Choice> buttons
		= {doNothing, openImage, Choice(73, "Open Menu"), Choice(74, "Drag&Drop"), Choice(75, "Do Selection")};
	AddBehaviourField(boxes[1], 20, 76, "Left Button", kLeftButton, buttons);
	AddBehaviourField(boxes[1], 50, 77, "Middle Button", kMiddleButton, buttons);
	AddBehaviourField(boxes[1], 80, 79, "Right Button", kRightButton, buttons);
	AddBehaviourField(boxes[1], 110, 70, "Mouse Wheel", kTumbnailWheel, {doNothing, oneItem, onePage});
	AddBehaviourField(boxes[1], 140, 78, "Double Click", kDoubleClick, {doNothing, openImage});

	boxes[2] = AddBox(background, BRect(5, 305, 315, 410), 107, "General Options");
	BPopUpMenu* languages = NewMenu();
	BMenuItem* defaultLanguage = new BMenuItem(ptv_text(94, "Default"), new BMessage(kLanguage));
	languages->AddItem(defaultLanguage);
	languages->AddSeparatorItem();
	const char* current = ptv_setting_string("ptvApplication::Language", "");
	BMenuItem* chosen = NULL;
	// "Default" is item 0 and the separator item 1, so language i sits at i + 2. The first name
	// equal to the stored one is marked; if none matches, for example because a language was
	// removed, "Default" is.
	for (int32 i = 0; Locale != NULL && i < Locale->CountLanguages(); i++) {
		const char* name = Locale->LanguageNameAt(i);
		BMenuItem* item = new BMenuItem(name, new BMessage(kLanguage));
		languages->AddItem(item);
		if (chosen == NULL && name != NULL && strcmp(name, current) == 0)
			chosen = item;
	}
	(chosen != NULL ? chosen : defaultLanguage)->SetMarked(true);
	languagesField = new BMenuField(BRect(5, 15, 305, 40), NULL, ptv_text(92, "Languages"), languages,
		kFollow, kFieldFlags);
	boxes[2]->AddChild(languagesField);

	BPopUpMenu* caching = NewMenu();
	BMenuItem* no = new BMenuItem(ptv_text(28, "No"), new BMessage(kCaching));
	BMenuItem* yes = new BMenuItem(ptv_text(27, "Yes"), new BMessage(kCaching));
	// "No" must stay first: the handler takes index 1 as enabled.
	caching->AddItem(no);
	caching->AddItem(yes);
	(ptv_setting_bool("ptvApplication::TumbnailCachingEnabled", true) ? yes : no)->SetMarked(true);
	boxes[2]->AddChild(new BMenuField(BRect(5, 45, 305, 70), NULL, ptv_text(108, "Enable Thumbnail Caching"),
		caching, kFollow, kFieldFlags));

	preferedApplication = new BTextControl(BRect(5, 75, 305, 100), NULL, ptv_text(126, "Prefered application"),
		ptv_setting_string("ptvApplication::prefered_app", ""), NULL, kFollow, kFieldFlags);
	// Stored as it is typed too: when the program quits with this window open, the settings file is
	// written before the window closes.
	preferedApplication->SetModificationMessage(new BMessage(kPreferedAppEdited));
	boxes[2]->AddChild(preferedApplication);

	boxes[3] = AddBox(background, BRect(5, 415, 315, 460), 110, "Colors");
	backColor = new BColorShowControl(BRect(5, 15, 305, 40), NULL, ptv_text(111, "Viewer's backColor"), NULL,
		kFollow, kFieldFlags);
	rgb_color viewerBack;
	// The default does not fit a positive int32; the cast keeps its bits as a packed colour.
	to_rgb(ptv_setting_int("ptvPictureWindow::BackColor", static_cast<int32>(0xD8D8D8FF)), viewerBack);
	backColor->SetColor(viewerBack);
	boxes[3]->AddChild(backColor);

	// Must stay last: Show starts the window's thread, which may then handle messages that use the
	// controls created above.
	Show();
}

void
ptvPreferencesWindow::MessageReceived(BMessage* message)
{
	// The menu adds the chosen item's position as "index", and that number is stored as it is. A
	// message without it changes nothing.
	if (const char* key = KeyFor(message->what)) {
		int32 index;
		if (message->FindInt32("index", &index) == B_OK)
			ptv_set_setting_int(key, index);
		return;
	}
	switch (message->what) {
		case kLanguage: {
			int32 index;
			if (message->FindInt32("index", &index) != B_OK)
				break;
			BAlert* alert = new BAlert(ptv_text(21, "Warning"),
				ptv_text(95, "You must restart Pictavo for modifications to take effect."), ptv_text(50, "Ok"),
				NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
			// Go without an invoker waits for the button, so the language is stored only after the
			// alert is dismissed.
			alert->Go();
			BMenuItem* item = languagesField->Menu()->ItemAt(index);
			// A language is stored by its label, not its position, so the choice survives a change
			// in the order or number of languages.
			if (index == 0)
				ptv_set_setting_string("ptvApplication::Language", "");
			else if (item != NULL && item->Label() != NULL)
				ptv_set_setting_string("ptvApplication::Language", item->Label());
			break;
		}
		case kPreferedAppEdited:
			ptv_set_setting_string("ptvApplication::prefered_app", preferedApplication->Text());
			break;
		case kCaching: {
			int32 index;
			if (message->FindInt32("index", &index) == B_OK)
				ptv_set_setting_bool("ptvApplication::TumbnailCachingEnabled", index == 1);
			break;
		}
		case kBackColor: {
			int32 packed;
			if (message->FindInt32("Color", &packed) != B_OK)
				break;
			rgb_color color;
			to_rgb(packed, color);
			// SetColor does not repaint, hence the Invalidate. The setting keeps the packed number
			// as received, the form the constructor unpacks at the next opening.
			backColor->SetColor(color);
			backColor->Invalidate();
			ptv_set_setting_int("ptvPictureWindow::BackColor", packed);
			break;
		}
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

bool
ptvPreferencesWindow::QuitRequested()
{
	// Stored before the owner is told, so that an owner reading the settings on that note finds
	// the final text.
	ptv_set_setting_string("ptvApplication::prefered_app", preferedApplication->Text());
	owner.SendMessage(PTV_NOTE_PREFERENCES_CLOSED);
	return true;
}
