// The brightness effect: a dialog asks for a factor from 0 to 200 percent; "Ok" multiplies the three colour
// bytes of every pixel by it, clamping at 255. Closing the dialog any other way cancels.
#include <Bitmap.h>
#include <Button.h>
#include <Slider.h>
#include <View.h>
#include <Window.h>

#include <Colors.h>
#include <ptvEffectKernels.h>
#include <ptvEffectSupport.h>
#include <ptvPlugin.h>

#include <math.h>
#include <string.h>

namespace {

const uint32 kOkMessage = 0x10034;

}

class ptvBrightnessPlugin : public ptvPlugin {
public:
	ptvBrightnessPlugin(uint32 value) : ptvPlugin(value) {}

	virtual status_t ProcessRefs(BMessage*) { return B_ERROR; }
	virtual status_t ProcessImage(BBitmap* in, BBitmap** out);
	virtual void Configure() {}
	virtual const char* PluginName() { return "Brightness Plugin"; }
	virtual int32 PluginVersion() { return 0x10000; }
	virtual int32 PluginType() { return PTV_PLUGIN_TYPE_EFFECT; }
};

// The dialog. Lives on its own thread; the effect thread waits for that thread to end.
class ptvBrightnessWindow : public BWindow {
public:
	ptvBrightnessWindow(BBitmap* in, BBitmap** out);
	virtual ~ptvBrightnessWindow();
	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

private:
	void Apply();

	BBitmap* in;
	BBitmap** out;
	BButton* okButton;
	BSlider* slider;
	bool done;
};

ptvBrightnessWindow::ptvBrightnessWindow(BBitmap* input, BBitmap** output)
	: BWindow(BRect(100, 100, 400, 175), "Brightness Plugin", B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	  in(input), out(output), okButton(NULL), slider(NULL), done(false)
{
	BView* background = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	background->SetViewColor(BeBackgroundGrey);

	slider = new BSlider(BRect(5, 5, 295, 30), NULL, "Brightness", NULL, 0, 200, B_BLOCK_THUMB,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
	slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
	slider->SetHashMarkCount(3);
	slider->SetPosition(0.5);
	background->AddChild(slider);

	okButton = new BButton(BRect(250, 45, 295, 70), NULL, "Ok", new BMessage(kOkMessage),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(okButton);

	AddChild(background);
}

ptvBrightnessWindow::~ptvBrightnessWindow() {}

void ptvBrightnessWindow::Apply()
{
	float v = static_cast<float>(slider->Value());
	float f = v / 100;
	BBitmap* result = *out;
	BRect bounds = result->Bounds();
	int32 width = static_cast<int32>(ceilf(bounds.right - bounds.left)) + 1;
	int32 height = static_cast<int32>(ceilf(bounds.bottom - bounds.top)) + 1;
	// The fourth byte (alpha) is the input's, as the negative effect keeps it: a result saved as PNG, TIFF or
	// WebP keeps the image's transparency instead of vanishing.
	ptvBrighten(static_cast<const uint8*>(in->Bits()), in->BytesPerRow(), static_cast<uint8*>(result->Bits()),
		result->BytesPerRow(), width, height, f);
	done = true;
	PostMessage(B_QUIT_REQUESTED);
}

void ptvBrightnessWindow::MessageReceived(BMessage* message)
{
	if (message->what == kOkMessage)
		Apply();
	else
		BWindow::MessageReceived(message);
}

bool ptvBrightnessWindow::QuitRequested()
{
	if (!done) {
		delete *out;
		*out = NULL;
	}
	return true;
}

status_t ptvBrightnessPlugin::ProcessImage(BBitmap* in, BBitmap** out)
{
	if (in == NULL || in->Bits() == NULL || !ptvIs32BitSpace(in->ColorSpace()))
		return B_ERROR;
	*out = new BBitmap(in->Bounds(), B_RGBA32);
	if (!(*out)->IsValid() || (*out)->Bits() == NULL) {
		delete *out;
		*out = NULL;
		return B_ERROR;
	}
	ptvBrightnessWindow* window = new ptvBrightnessWindow(in, out);
	ptvRunDialog(window);
	return B_OK;
}

extern "C" ptvPlugin* ReturnPlugin(uint32 value)
{
	return new ptvBrightnessPlugin(value);
}
