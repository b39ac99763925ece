// The brightness effect: a dialog asks for a factor from 0 to 200 percent; "Ok" multiplies the three colour
// bytes of every pixel by it, clamping at 255. Closing the dialog any other way cancels.
#include <Bitmap.h>
#include <Button.h>
#include <Slider.h>
#include <View.h>
#include <Window.h>

#include <Colors.h>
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
	if (v == 100) {
		int32 length = in->BitsLength() < result->BitsLength() ? in->BitsLength() : result->BitsLength();
		memcpy(result->Bits(), in->Bits(), length);
	}
	BRect bounds = result->Bounds();
	int32 lastColumn = static_cast<int32>(ceilf(bounds.right - bounds.left));
	int32 lastRow = static_cast<int32>(ceilf(bounds.bottom - bounds.top));
	int32 sourcePitch = (in->BytesPerRow() / 4) * 4;
	int32 destinationPitch = result->BytesPerRow();
	const uint8* source = static_cast<const uint8*>(in->Bits());
	uint8* destination = static_cast<uint8*>(result->Bits());
	for (int32 y = 0; y <= lastRow; y++) {
		const uint8* s = source + y * sourcePitch;
		uint8* d = destination + y * destinationPitch;
		for (int32 x = 0; x <= lastColumn; x++, s += 4, d += 4) {
			for (int c = 0; c < 3; c++) {
				float p = s[c] * f;
				d[c] = p > 255 ? 255 : static_cast<uint8>(p);
			}
			// The fourth byte (alpha) is the input's, as the negative effect keeps it: a result saved as
			// PNG, TIFF or WebP keeps the image's transparency instead of vanishing.
			d[3] = s[3];
		}
	}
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
