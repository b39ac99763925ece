// The main window's file commands on the pop-up's thumbnail: move to the trash, move or copy to a place
// chosen in a save panel.
#include "ptvWindow.h"

#include "ptvBrowserSettings.h"
#include "ptvTumbnailView.h"

#include <Message.h>
#include <Alert.h>
#include <Entry.h>
#include <FilePanel.h>
#include <Path.h>
#include <Trash.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

bool
WriteAll(int fd, const char* data, size_t length)
{
	while (length > 0) {
		ssize_t written = write(fd, data, length);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			return false;
		}
		data += written;
		length -= written;
	}
	return true;
}

// Copies source's data into a new file beside destination, checks that every byte arrived, then puts it in
// place with a rename, so that a failed copy leaves the destination (and everything else) as it was and an
// existing larger file ends up holding exactly the copied bytes.
bool
CopyFileData(const char* source, const char* destination)
{
	int in = open(source, O_RDONLY | O_CLOEXEC);
	if (in < 0)
		return false;
	struct stat sourceStat;
	if (fstat(in, &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode)) {
		close(in);
		return false;
	}
	std::string temporary = std::string(destination) + ".pictavo-XXXXXX";
	int out = mkostemp(temporary.data(), O_CLOEXEC);
	if (out < 0) {
		close(in);
		return false;
	}
	bool ok = true;
	off_t copied = 0;
	char buffer[65536];
	while (ok) {
		ssize_t got = read(in, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0) {
			ok = got == 0;
			break;
		}
		ok = WriteAll(out, buffer, got);
		copied += got;
	}
	struct stat outStat;
	ok = ok && fsync(out) == 0 && fstat(out, &outStat) == 0 && outStat.st_size == copied
		&& copied == sourceStat.st_size;
	fchmod(out, sourceStat.st_mode & 07777);
	ok = close(out) == 0 && ok;
	close(in);
	if (ok && rename(temporary.c_str(), destination) != 0)
		ok = false;
	if (!ok)
		unlink(temporary.c_str());
	return ok;
}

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
		if (rename(source.Path(), destination) == 0)
			return;
		if (errno != EXDEV)
			return;
		if (CopyFileData(source.Path(), destination))
			unlink(source.Path());
		return;
	}
	CopyFileData(source.Path(), destination);
}
