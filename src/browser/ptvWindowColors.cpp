// The main window's colour pickers for the thumbnail grid; their results come back as 0x20002-0x20004.
#include "ptvWindow.h"

#include "ColorPickerWindow.h"
#include "ptvTumbnailView.h"

#include <Message.h>

// Pairs each pick command with the note code its picker is given and with the grid's present
// colour as the starting value: 0x10030 gives 0x20003 and TumbnailBackgroundColor().
void
ptvWindow::OpenColorPicker(uint32 command)
{
	uint32 result;
	rgb_color preset;
	const char* title;
	switch (command) {
		case PTV_CMD_PICK_VIEW_COLOR:
			result = PTV_NOTE_VIEW_COLOR;
			preset = tumbnailView->ViewColor();
			title = "ColorPicker: TumbnailView's Background";
			break;
		case PTV_CMD_PICK_TUMBNAIL_BACKGROUND:
			result = PTV_NOTE_TUMBNAIL_BACKGROUND;
			preset = tumbnailView->TumbnailBackgroundColor();
			title = "ColorPicker: Tumbnail's Background";
			break;
		case PTV_CMD_PICK_TUMBNAIL_HOVER:
			result = PTV_NOTE_TUMBNAIL_HOVER;
			preset = tumbnailView->TumbnailHoverColor();
			title = "ColorPicker: Tumbnail's onMouseOver Color";
			break;
		// Any other command leaves before a picker is made, since result, preset and title would
		// be unset.
		default:
			return;
	}
	BColorPickerWindow* picker = new BColorPickerWindow();
	// Everything is set before Show(), which starts the picker's own thread.
	picker->SetMessage(new BMessage(result));
	picker->SetTarget(this);
	picker->SetColor(preset);
	picker->SetTitle(title);
	picker->MoveTo(200, 200);
	picker->Show();
}
