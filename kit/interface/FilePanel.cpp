/*
 * Forwards a caller's panel requests to a window that runs its own thread. After construction, a
 * method that calls the window first locks it through fWindowMessenger and unlocks it afterwards,
 * so the two threads don't work on it together. If the lock fails because the window is gone, a
 * setter has no effect and a getter returns a default. The folder setters first turn their
 * argument into a path and meet in the overload that takes a string. Iteration over the selection
 * keeps its position here, not in the window.
 */
#include <FilePanel.h>

#include <Application.h>
#include <Directory.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>

#include "controls/FilePanelWindow.h"

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory, uint32 nodeFlavors,
	bool allowMultipleSelection, BMessage* message, BRefFilter* filter, bool modal, bool hideWhenDone)
	: fWindow(NULL), fMode(mode), fSelectedIndex(0)
{
	// With no target given, the application receives the panel's messages.
	BMessenger messenger = target != NULL ? *target : be_app_messenger;
	fWindow = new FilePanelWindow(this, mode, messenger, directory, nodeFlavors, allowMultipleSelection, message,
		filter, modal, hideWhenDone);
	// Until this assignment the messenger has no target, so a locking method called on the panel
	// while the window is being constructed would do nothing.
	fWindowMessenger = BMessenger(fWindow);
	// Start the panel's thread while it stays hidden, so that any thread may show it later.
	fWindow->Hide();
	fWindow->Show();
}

BFilePanel::~BFilePanel()
{
	// The window was given this object's address, so it is detached under the lock before the
	// object goes away. No Unlock() follows, because Quit() ends the window and its lock with it.
	if (fWindowMessenger.LockTarget()) {
		fWindow->DetachPanel();
		fWindow->Quit();
	}
}

void BFilePanel::Show()
{
	if (fWindowMessenger.LockTarget()) {
		fWindow->ShowPanel();
		fWindow->Unlock();
	}
}

void BFilePanel::Hide()
{
	if (fWindowMessenger.LockTarget()) {
		fWindow->HidePanel();
		fWindow->Unlock();
	}
}

bool BFilePanel::IsShowing() const
{
	bool showing = false;
	if (fWindowMessenger.LockTarget()) {
		showing = !fWindow->IsHidden();
		fWindow->Unlock();
	}
	return showing;
}

void BFilePanel::WasHidden()
{
}

void BFilePanel::SelectionChanged()
{
}

void BFilePanel::SendMessage(const BMessenger* target, BMessage* message)
{
	if (target != NULL)
		target->SendMessage(message);
}

BWindow* BFilePanel::Window() const
{
	return fWindow;
}

BMessenger BFilePanel::Messenger() const
{
	BMessenger target;
	if (fWindowMessenger.LockTarget()) {
		target = fWindow->Target();
		fWindow->Unlock();
	}
	return target;
}

BRefFilter* BFilePanel::RefFilter() const
{
	BRefFilter* filter = NULL;
	if (fWindowMessenger.LockTarget()) {
		filter = fWindow->Filter();
		fWindow->Unlock();
	}
	return filter;
}

file_panel_mode BFilePanel::PanelMode() const
{
	return fMode;
}

void BFilePanel::SetTarget(BMessenger target)
{
	if (fWindowMessenger.LockTarget()) {
		fWindow->SetTarget(target);
		fWindow->Unlock();
	}
}

void BFilePanel::SetMessage(BMessage* message)
{
	if (fWindowMessenger.LockTarget()) {
		fWindow->SetPanelMessage(message);
		fWindow->Unlock();
	} else {
		// Ownership passed to this method with the call, so when there is no window to take the
		// message it has to be freed here.
		delete message;
	}
}

void BFilePanel::SetRefFilter(BRefFilter* filter)
{
	if (fWindowMessenger.LockTarget()) {
		fWindow->SetFilter(filter);
		fWindow->Unlock();
	}
}

void BFilePanel::SetSaveText(const char* text)
{
	if (fWindowMessenger.LockTarget()) {
		fWindow->SetSaveText(text);
		fWindow->Unlock();
	}
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
	if (fWindowMessenger.LockTarget()) {
		fWindow->SetButtonLabel(button, label);
		fWindow->Unlock();
	}
}

void BFilePanel::SetPanelDirectory(const BEntry* entry)
{
	BPath path;
	if (entry != NULL && entry->GetPath(&path) == B_OK)
		SetPanelDirectory(path.Path());
}

void BFilePanel::SetPanelDirectory(const BDirectory* directory)
{
	BEntry entry;
	// Goes through the BEntry overload, which in turn calls the path overload; a step that fails
	// leaves the panel's folder as it was.
	if (directory != NULL && directory->GetEntry(&entry) == B_OK)
		SetPanelDirectory(&entry);
}

void BFilePanel::SetPanelDirectory(const entry_ref* ref)
{
	BPath path;
	if (ref != NULL && path.SetTo(ref) == B_OK)
		SetPanelDirectory(path.Path());
}

void BFilePanel::SetPanelDirectory(const char* path)
{
	if (fWindowMessenger.LockTarget()) {
		fWindow->SetDirectory(path);
		fWindow->Unlock();
	}
}

void BFilePanel::GetPanelDirectory(entry_ref* ref) const
{
	if (ref != NULL && fWindowMessenger.LockTarget()) {
		fWindow->GetDirectory(ref);
		fWindow->Unlock();
	}
}

void BFilePanel::SetHideWhenDone(bool hideWhenDone)
{
	if (fWindowMessenger.LockTarget()) {
		fWindow->SetHideWhenDone(hideWhenDone);
		fWindow->Unlock();
	}
}

bool BFilePanel::HidesWhenDone() const
{
	bool hides = true;
	if (fWindowMessenger.LockTarget()) {
		hides = fWindow->HideWhenDone();
		fWindow->Unlock();
	}
	return hides;
}

void BFilePanel::Refresh()
{
	if (fWindowMessenger.LockTarget()) {
		fWindow->Reload();
		fWindow->Unlock();
	}
}

void BFilePanel::Rewind()
{
	fSelectedIndex = 0;
}

status_t BFilePanel::GetNextSelectedRef(entry_ref* ref)
{
	status_t result = B_ENTRY_NOT_FOUND;
	if (ref != NULL && fWindowMessenger.LockTarget()) {
		result = fWindow->SelectedRef(fSelectedIndex, ref);
		fWindow->Unlock();
		// The index moves on only after a success. With two entries selected, two calls take it
		// from 0 to 2, and later calls keep asking for index 2. Only Rewind() sets it back, even
		// if the selection has changed meanwhile.
		if (result == B_OK)
			fSelectedIndex++;
	}
	return result;
}
