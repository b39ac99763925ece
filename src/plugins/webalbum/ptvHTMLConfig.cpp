/*
 * Runs the dialog that picks the page's path and starts the gallery. The buttons and the save
 * panel send messages to the window: the panel's answer only fills the text field, while "Ok"
 * hands the field's path and the list to the plug-in. GenerateHTML runs inside that message, so
 * the window handles no other until it returns and is redrawn through ShowProgress meanwhile.
 * Success and "Cancel" both post a quit request, which leads to WindowClosed.
 */
#include "ptvHTMLConfig.h"

#include "ptvHTMLGentPlugin.h"

#include <Alert.h>
#include <Button.h>
#include <Entry.h>
#include <FilePanel.h>
#include <Message.h>
#include <Path.h>
#include <StringView.h>
#include <TextControl.h>
#include <View.h>

#include <stdio.h>
#include <string.h>

#include <string>

ptvHTMLConfig::ptvHTMLConfig(ptvHTMLGentPlugin* owner, BMessage* theList)
	:
	BWindow(BRect(100, 100, 400, 165), "Pictavo webalbum Plugin", B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
	background(NULL),
	savePanel(NULL),
	fileControl(NULL),
	okButton(NULL),
	cancelButton(NULL),
	browseButton(NULL),
	progress(NULL),
	plugin(owner),
	list(theList)
{
	background = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	background->SetViewColor(216, 216, 216);
	AddChild(background);

	BMessenger target(this);
	// Given no message of its own, the panel sends B_SAVE_REQUESTED with the chosen folder and
	// name.
	savePanel = new BFilePanel(B_SAVE_PANEL, &target, NULL, B_FILE_NODE, false, NULL, NULL, true, true);
	savePanel->SetButtonLabel(B_DEFAULT_BUTTON, "Ok");
	savePanel->SetSaveText("index.html");

	const uint32 follow = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;
	okButton = new BButton(BRect(240, 35, 295, 60), NULL, "Ok", new BMessage(kOk), follow, flags);
	cancelButton = new BButton(BRect(180, 35, 235, 60), NULL, "Cancel", new BMessage(kCancel), follow, flags);
	fileControl = new BTextControl(BRect(5, 5, 235, 30), NULL, "HTML File", "", NULL, follow, flags);
	fileControl->SetDivider(background->StringWidth("HTML File") + 5);
	browseButton = new BButton(BRect(240, 5, 295, 25), NULL, "Browse..", new BMessage(kBrowse), follow, flags);
	// Empty until a gallery is written.
	progress = new BStringView(BRect(5, 35, 175, 60), NULL, "", follow, B_WILL_DRAW);
	background->AddChild(okButton);
	background->AddChild(cancelButton);
	background->AddChild(fileControl);
	background->AddChild(browseButton);
	background->AddChild(progress);

	// Comes last because it starts the message loop, whose handlers use the controls made above.
	Show();
}

ptvHTMLConfig::~ptvHTMLConfig()
{
	// Also when the plug-in itself closes the window, without asking it.
	plugin->WindowClosed(this);
	// The views are the window's children and go with it; these two are not.
	delete savePanel;
	delete list;
}

// Clears the plug-in's pointer before the window is gone, so that ProcessRefs can open a new one
// from here on. The destructor's repeated call then changes nothing.
bool
ptvHTMLConfig::QuitRequested()
{
	plugin->WindowClosed(this);
	return true;
}

void
ptvHTMLConfig::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kBrowse:
			savePanel->Show();
			break;
		case B_SAVE_REQUESTED: {
			entry_ref directory;
			const char* name = NULL;
			if (message->FindRef("directory", &directory) != B_OK || message->FindString("name", &name) != B_OK
				|| name == NULL)
				break;
			BEntry folder(&directory, false);
			BPath path;
			if (folder.GetPath(&path) != B_OK)
				break;
			fileControl->SetText((std::string(path.Path()) + "/" + name).c_str());
			break;
		}
		case kOk:
			Generate();
			break;
		case kCancel:
			PostMessage(B_QUIT_REQUESTED);
			break;
		case B_CANCEL:
			// The panel has hidden itself; it is shown again for the next "Browse..".
			break;
		default:
			BWindow::MessageReceived(message);
	}
}

void
ptvHTMLConfig::Generate()
{
	const char* file = fileControl->Text();
	if (file == NULL || file[0] == '\0') {
		BAlert* alert = new BAlert("Warning", "You should specify the HTML file you want to write to.", "Ok..", NULL,
			NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
		alert->Go();
		return;
	}
	// A copy, so the path does not depend on the text control's buffer during the run.
	std::string path = file;
	okButton->SetEnabled(false);
	browseButton->SetEnabled(false);
	cancelButton->SetEnabled(false);
	bool written = plugin->GenerateHTML(list, path.c_str());
	okButton->SetEnabled(true);
	browseButton->SetEnabled(true);
	cancelButton->SetEnabled(true);
	if (written)
		PostMessage(B_QUIT_REQUESTED);
	else
		progress->SetText("");
}

void
ptvHTMLConfig::ShowProgress(int32 done, int32 total)
{
	char text[64];
	snprintf(text, sizeof(text), "%d of %d images", int(done), int(total));
	// The same numbers come again while the writer waits for an image, and need no new text.
	// UpdateIfNeeded still runs, to repaint parts uncovered meanwhile.
	if (progress->Text() == NULL || strcmp(progress->Text(), text) != 0)
		progress->SetText(text);
	UpdateIfNeeded();
}
