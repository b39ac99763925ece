// The rotate effect: a dialog offers a quarter turn clockwise, a half turn and a quarter turn
// counter-clockwise; "Ok" builds the turned image. Closing the dialog any other way cancels.
#include <Bitmap.h>
#include <Button.h>
#include <RadioButton.h>
#include <View.h>
#include <Window.h>

#include <Colors.h>
#include <ptvEffectKernels.h>
#include <ptvEffectSupport.h>
#include <ptvPlugin.h>

#include <math.h>

namespace {

const uint32 kOkMessage = 0x10034;

}

// Checks the input and opens the dialog; the turning itself happens in ptvCropWindow, on the
// window's thread.
class ptvCropPlugin : public ptvPlugin {
public:
	ptvCropPlugin(uint32 value) : ptvPlugin(value) {}

	virtual status_t ProcessRefs(BMessage*) { return B_ERROR; }
	virtual status_t ProcessImage(BBitmap* in, BBitmap** out);
	virtual void Configure() {}
	virtual const char* PluginName() { return "Rotate Plugin"; }
	virtual int32 PluginVersion() { return 0x10000; }
	virtual int32 PluginType() { return PTV_PLUGIN_TYPE_EFFECT; }
};

// The dialog. Lives on its own thread; the effect thread waits for that thread to end.
class ptvCropWindow : public BWindow {
public:
	ptvCropWindow(BBitmap* in, BBitmap** out);
	virtual ~ptvCropWindow();
	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

private:
	// Returns a new bitmap that passes to the caller, or NULL when it cannot be created; the input
	// is only read.
	BBitmap* Turn(int32 degrees) const;

	BBitmap* in;
	BBitmap** out;
	BButton* okButton;
	BRadioButton* radio90;
	BRadioButton* radio180;
	BRadioButton* radio270;
	// True once *out holds a turned image; QuitRequested discards *out as long as it is false.
	bool done;
};

ptvCropWindow::ptvCropWindow(BBitmap* input, BBitmap** output)
	: BWindow(BRect(100, 100, 200, 225), "Rotate Plugin", B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	  in(input), out(output), okButton(NULL), done(false)
{
	BView* background = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	background->SetViewColor(BeBackgroundGrey);

	radio90 = new BRadioButton(BRect(5, 5, 95, 30), NULL, "90 Degrees", NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE);
	// One button is on from the start, so "Ok" has a valid choice even if nothing is clicked.
	// Radio buttons under the same parent switch each other off.
	radio90->SetValue(B_CONTROL_ON);
	background->AddChild(radio90);
	radio180 = new BRadioButton(BRect(5, 35, 95, 60), NULL, "180 Degrees", NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(radio180);
	radio270 = new BRadioButton(BRect(5, 65, 95, 90), NULL, "270 Degrees", NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(radio270);

	okButton = new BButton(BRect(50, 95, 95, 120), NULL, "Ok", new BMessage(kOkMessage),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(okButton);

	AddChild(background);
}

ptvCropWindow::~ptvCropWindow() {}

// Whole 32-bit words move together, the fourth byte with its pixel. "180" is a true half turn.
BBitmap* ptvCropWindow::Turn(int32 degrees) const
{
	BRect bounds = in->Bounds();
	// Bounds are inclusive, so the pixel count is the span plus 1.
	int32 w = static_cast<int32>(ceilf(bounds.right - bounds.left)) + 1;
	int32 h = static_cast<int32>(ceilf(bounds.bottom - bounds.top)) + 1;
	// A quarter turn swaps the sides: 400 x 300 pixels become BRect(0, 0, 299, 399), 300 wide and
	// 400 high, while a half turn keeps 400 x 300.
	BRect turnedBounds = degrees == 180 ? BRect(0, 0, w - 1, h - 1) : BRect(0, 0, h - 1, w - 1);
	BBitmap* result = new BBitmap(turnedBounds, B_RGBA32);
	if (!result->IsValid() || result->Bits() == NULL) {
		delete result;
		return NULL;
	}
	ptvTurn(static_cast<const uint8*>(in->Bits()), in->BytesPerRow(), static_cast<uint8*>(result->Bits()),
		result->BytesPerRow(), w, h, degrees);
	return result;
}

void ptvCropWindow::MessageReceived(BMessage* message)
{
	if (message->what != kOkMessage) {
		BWindow::MessageReceived(message);
		return;
	}
	// 270 is what remains when neither of the other two is on, so radio270 itself is not asked.
	int32 degrees = radio90->Value() == B_CONTROL_ON ? 90 : radio180->Value() == B_CONTROL_ON ? 180 : 270;
	*out = Turn(degrees);
	// If Turn failed, done stays false and closing ends like a cancel, with *out NULL.
	if (*out != NULL)
		done = true;
	// Only queues the request: QuitRequested runs after this handler returns and so sees the final
	// done and *out.
	PostMessage(B_QUIT_REQUESTED);
}

bool ptvCropWindow::QuitRequested()
{
	if (!done) {
		delete *out;
		*out = NULL;
	}
	return true;
}

status_t ptvCropPlugin::ProcessImage(BBitmap* in, BBitmap** out)
{
	// Rejects unsuitable input before a dialog appears, so Turn can rely on 32-bit pixels that are
	// present.
	if (in == NULL || in->Bits() == NULL || !ptvIs32BitSpace(in->ColorSpace()))
		return B_ERROR;
	// The window keeps both pointers, so they must stay valid until it has closed. It is not
	// deleted here, since a BWindow deletes itself when it quits.
	ptvCropWindow* window = new ptvCropWindow(in, out);
	ptvRunDialog(window);
	return B_OK;
}

extern "C" ptvPlugin* ReturnPlugin(uint32 value)
{
	return new ptvCropPlugin(value);
}
