// The main window's file commands on the pop-up's thumbnail: move to the trash, move or copy to a place
// chosen in a save panel.
#include "ptvWindow.h"

#include "ptvBrowserSettings.h"
#include "ptvTumbnailView.h"

#include <Message.h>
#include <Alert.h>
#include <AtomicFile.h>
#include <Entry.h>
#include <FilePanel.h>
#include <Path.h>
#include <Trash.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

namespace {

bool
SameFile(const char* a, const char* b)
{
	struct stat sa;
	struct stat sb;
	return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}	// namespace

status_t
MoveToTrash(BEntry* entry)
{
	entry_ref ref;
	status_t status = entry->GetRef(&ref);
	if (status != B_OK)
		return status;
	// The freedesktop trash keeps what it already holds: a second file of the same name gets its own name.
	return move_to_trash(&ref, NULL);
}

void
ptvWindow::TrashPopUpEntry()
{
	ptvTumbnailItem* item = tumbnailView->PopUpEntry();
	if (item == NULL)
		return;
	entry_ref ref = item->ref;
	char question[B_FILE_NAME_LENGTH + 256];
	snprintf(question, sizeof(question), ptv_text(25, "Do you really wish to move %s to Trash?"), item->name);
	BAlert* alert = new BAlert(ptv_text(26, "Question"), question, ptv_text(27, "Yes"), ptv_text(28, "No"),
		NULL, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	if (alert->Go() != 0)
		return;
	BEntry entry(&ref, false);
	MoveToTrash(&entry);
}

void
ptvWindow::MoveOrCopy(BMessage* message)
{
	if (message->what == PTV_CMD_MOVE_TO || message->what == PTV_CMD_COPY_TO) {
		ptvTumbnailItem* item = tumbnailView->PopUpEntry();
		if (item == NULL)
			return;
		// The image is the one the menu was opened on, whatever the grid shows when the panel answers.
		fileOperation = message->what == PTV_CMD_MOVE_TO ? 2 : 1;
		fileOperationRef = item->ref;
		hasFileOperationRef = true;
		delete savePanel;
		BMessenger target(this);
		savePanel = new BFilePanel(B_SAVE_PANEL, &target, NULL, B_FILE_NODE, false, NULL, NULL, true, true);
		savePanel->SetSaveText(item->name);
		savePanel->Show();
		return;
	}

	// B_SAVE_REQUESTED
	if (!hasFileOperationRef)
		return;
	entry_ref directoryRef;
	const char* name = NULL;
	if (message->FindRef("directory", &directoryRef) != B_OK || message->FindString("name", &name) != B_OK
		|| name == NULL || name[0] == '\0' || strchr(name, '/') != NULL)
		return;
	BEntry sourceEntry(&fileOperationRef, false);
	BPath source;
	BPath directory;
	BEntry directoryEntry(&directoryRef, true);
	if (sourceEntry.GetPath(&source) != B_OK || directoryEntry.GetPath(&directory) != B_OK)
		return;
	char destination[B_PATH_NAME_LENGTH * 2];
	snprintf(destination, sizeof(destination), "%s/%s", directory.Path(), name);
	hasFileOperationRef = false;

	// Onto itself: nothing to copy, and a move must not lose the file.
	if (SameFile(source.Path(), destination))
		return;
	if (fileOperation == 2) {
		// On one file system a rename moves the file whole; elsewhere the copy is made and verified first.
		status_t moved = sourceEntry.Rename(destination, true);
		if (moved != B_CROSS_DEVICE_LINK)
			return;
		if (copy_file_atomically(source.Path(), destination) == B_OK)
			sourceEntry.Remove();
		return;
	}
	copy_file_atomically(source.Path(), destination);
}
