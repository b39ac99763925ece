// A small program that opens a window drawn by the interface kit: shapes in every drawing mode, text in the
// three system fonts, a scaled bitmap, a view that follows the window's size and one that answers clicks.
// Run it on any X server (or Xvfb) to look at the kit's drawing; Ctrl+Q or the close box quits.
#include <Application.h>
#include <Bitmap.h>
#include <Font.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

#include <stdio.h>

namespace {

class ShapesView : public BView {
public:
	ShapesView(BRect frame) : BView(frame, "shapes", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS)
	{
		// The view colour is painted behind each redraw, so Draw() never has to clear what the
		// previous one left.
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		// BRect edges are inclusive, so 0 to 7 makes a bitmap of 8 by 8 pixels.
		fIcon = new BBitmap(BRect(0, 0, 7, 7), B_RGBA32);
		uint8* bits = static_cast<uint8*>(fIcon->Bits());
		for (int y = 0; y < 8; y++) {
			for (int x = 0; x < 8; x++) {
				// Rows are found through BytesPerRow(), since a row may be padded. B_RGBA32 keeps
				// blue, green, red, alpha in that order: x = 7, y = 0 gets blue 224, green 0, red
				// 31.
				uint8* p = bits + y * fIcon->BytesPerRow() + x * 4;
				p[0] = static_cast<uint8>(x * 32);
				p[1] = static_cast<uint8>(y * 32);
				p[2] = static_cast<uint8>(255 - x * 32);
				p[3] = (x + y) % 3 == 0 ? 0 : 255;
			}
		}
	}
	~ShapesView() override { delete fIcon; }

	void Draw(BRect update) override
	{
		BRect bounds = Bounds();
		SetHighColor(255, 255, 255);
		FillRect(BRect(10, 10, 209, 119));
		SetHighColor(0, 0, 0);
		StrokeRect(BRect(10, 10, 209, 119));
		SetHighColor(200, 40, 40);
		FillEllipse(BRect(20, 20, 79, 79));
		SetHighColor(40, 120, 200);
		FillRoundRect(BRect(90, 20, 199, 60), 8, 8);
		SetHighColor(40, 160, 60);
		FillTriangle(BPoint(100, 110), BPoint(150, 70), BPoint(200, 110));
		SetHighColor(0, 0, 0);
		for (int i = 0; i < 10; i++)
			StrokeLine(BPoint(20 + i * 6, 90), BPoint(20 + i * 6 + 20, 110));

		// The inverted rectangle covers parts of the red ellipse, the white ground and the blue
		// round rectangle, so one call shows three inversions.
		SetDrawingMode(B_OP_INVERT);
		FillRect(BRect(60, 40, 120, 70));
		SetDrawingMode(B_OP_BLEND);
		SetHighColor(255, 255, 0);
		FillRect(BRect(150, 30, 230, 90));
		SetDrawingMode(B_OP_OVER);
		// 230 to 293 is 64 pixels, so each of the 8 source pixels grows to a block of 8 by 8.
		DrawBitmap(fIcon, fIcon->Bounds(), BRect(230, 10, 293, 73));
		// The mode stays with the view after Draw() returns, and the first shapes set none, so it
		// has to be copy again before the next redraw.
		SetDrawingMode(B_OP_COPY);

		SetHighColor(0, 0, 0);
		SetFont(be_plain_font);
		DrawString("be_plain_font: Image Browser and Previewer", BPoint(10, 145));
		SetFont(be_bold_font);
		DrawString("be_bold_font: Tumbnail 100x100", BPoint(10, 165));
		SetFont(be_fixed_font);
		char line[96];
		// Width() is right minus left: a view 400 pixels wide reports 399, hence the + 1.
		snprintf(line, sizeof(line), "be_fixed_font: bounds %.0f x %.0f, clicks %d", bounds.Width() + 1,
			bounds.Height() + 1, static_cast<int>(fClicks));
		DrawString(line, BPoint(10, 185));
		SetFont(be_plain_font);
		font_height height;
		GetFontHeight(&height);
		float width = StringWidth("Measured text");
		SetHighColor(255, 255, 255);
		FillRect(BRect(10, 195, 10 + width - 1, 195 + height.ascent + height.descent - 1));
		SetHighColor(0, 0, 0);
		// DrawString() takes the baseline, which lies one ascent below the top of the measured
		// box.
		DrawString("Measured text", BPoint(10, 195 + height.ascent - 1));

		// The bottom bar follows the window's width.
		SetHighColor(152, 152, 152);
		FillRect(BRect(0, bounds.bottom - 20, bounds.right, bounds.bottom));
		SetHighColor(255, 255, 255);
		DrawString("Click anywhere to count clicks", BPoint(8, bounds.bottom - 6));
	}

	void MouseDown(BPoint where) override
	{
		int32 clicks = 1;
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
		fClicks += clicks;
		// The count is seen only through Draw(), so a click has to ask for a redraw.
		Invalidate();
	}

	void FrameResized(float width, float height) override { Invalidate(); }

private:
	BBitmap* fIcon;
	int32 fClicks = 0;
};

class DemoWindow : public BWindow {
public:
	DemoWindow()
		: BWindow(BRect(100, 100, 499, 379), "Interface kit demo", B_TITLED_WINDOW, 0)
	{
		AddChild(new ShapesView(Bounds()));
	}

	bool QuitRequested() override
	{
		// Closing the window alone would leave the application's loop running.
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}
};

class DemoApplication : public BApplication {
public:
	DemoApplication() : BApplication("application/x-vnd.pictavo-interface-demo")
	{
		BWindow* window = new DemoWindow();
		window->Show();
	}
};

}

int main()
{
	DemoApplication application;
	application.Run();
	return 0;
}
