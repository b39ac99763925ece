// Drawing speed of the interface kit: a full update of a large window (the view's Draw with many rectangles,
// lines, strings and a scaled bitmap, then shown by the display server), a thumbnail reduction through a
// bitmap that accepts views (as ConvertBitmap does), and text measuring.
//
// Usage: bench_drawing [frames]   (default 50; runs on Qt's offscreen platform unless QT_QPA_PLATFORM is set)
// Prints milliseconds per frame (with the same picture, and with a new one each frame), per reduction and
// microseconds per StringWidth.
#include <Autolock.h>
#include <Bitmap.h>
#include <Font.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <TestApp.h>

#include <stdio.h>
#include <stdlib.h>

namespace {

class BusyView : public BView {
public:
	BusyView(BRect frame, const BBitmap* picture)
		: BView(frame, "busy", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fPicture(picture)
	{
	}

	void SetPicture(const BBitmap* picture) { fPicture = picture; }

	void Draw(BRect update) override
	{
		DrawBitmap(fPicture, fPicture->Bounds(), Bounds());
		for (int i = 0; i < 500; i++) {
			SetHighColor(static_cast<uint8>(i), static_cast<uint8>(i * 3), static_cast<uint8>(i * 7));
			float x = static_cast<float>((i * 37) % 900), y = static_cast<float>((i * 53) % 700);
			FillRect(BRect(x, y, x + 60, y + 40));
			StrokeLine(BPoint(x, y), BPoint(x + 80, y + 30));
		}
		SetHighColor(0, 0, 0);
		SetDrawingMode(B_OP_OVER);
		for (int i = 0; i < 100; i++)
			DrawString("Tumbnail 1024x768", BPoint(static_cast<float>((i * 97) % 900), static_cast<float>(20 + (i * 31) % 760)));
		SetDrawingMode(B_OP_COPY);
	}

private:
	const BBitmap* fPicture;
};

BBitmap* MakePicture(int width, int height)
{
	BBitmap* picture = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGBA32);
	uint8* bits = static_cast<uint8*>(picture->Bits());
	for (int y = 0; y < height; y++) {
		uint8* row = bits + y * picture->BytesPerRow();
		for (int x = 0; x < width; x++) {
			row[x * 4] = static_cast<uint8>(x);
			row[x * 4 + 1] = static_cast<uint8>(y);
			row[x * 4 + 2] = static_cast<uint8>(x ^ y);
			row[x * 4 + 3] = 255;
		}
	}
	return picture;
}

}

int main(int argc, char** argv)
{
	int frames = argc > 1 ? atoi(argv[1]) : 50;
	TestApp app;
	BBitmap* picture = MakePicture(4000, 3000);

	BWindow* window = new BWindow(BRect(0, 0, 999, 799), "bench", B_TITLED_WINDOW, 0);
	BusyView* view = new BusyView(window->Bounds(), picture);
	window->AddChild(view);
	window->Show();
	TestApp::WaitForIdle(60000000);
	bigtime_t start = system_time();
	for (int i = 0; i < frames; i++) {
		{
			BAutolock lock(window);
			view->Invalidate();
		}
		TestApp::WaitForIdle(60000000);
	}
	double frame = (system_time() - start) / 1000.0 / frames;
	printf("full update of a 1000 x 800 window (4000 x 3000 bitmap scaled, 500 rects, 500 lines, 100 strings): %.2f ms\n",
		frame);

	// A new picture every frame (as when stepping through a folder): the reduction is computed afresh.
	BBitmap* other = MakePicture(4000, 3000);
	start = system_time();
	int steps = frames < 10 ? frames : 10;
	for (int i = 0; i < steps; i++) {
		{
			BAutolock lock(window);
			view->SetPicture(i % 2 ? picture : other);
			view->Invalidate();
		}
		TestApp::WaitForIdle(60000000);
	}
	printf("the same, with another 4000 x 3000 picture each frame: %.2f ms\n",
		(system_time() - start) / 1000.0 / steps);

	int reductions = 20;
	start = system_time();
	for (int i = 0; i < reductions; i++) {
		BBitmap drawing(BRect(0, 0, 99, 74), B_RGBA32, true);
		BView* into = new BView(drawing.Bounds(), "into", B_FOLLOW_NONE, 0);
		drawing.AddChild(into);
		drawing.Lock();
		into->SetHighColor(216, 216, 216);
		into->FillRect(into->Bounds());
		into->DrawBitmap(picture, picture->Bounds(), into->Bounds());
		into->Sync();
		drawing.Unlock();
		BBitmap result(drawing.Bounds(), B_RGBA32);
		result.ImportBits(&drawing);
	}
	printf("4000 x 3000 to 100 x 75 through a bitmap that accepts views: %.2f ms\n",
		(system_time() - start) / 1000.0 / reductions);

	int measures = 100000;
	start = system_time();
	float total = 0;
	for (int i = 0; i < measures; i++)
		total += be_plain_font->StringWidth(i % 2 ? "IMG_2041.JPG" : "holiday picture.png");
	printf("StringWidth: %.2f us (sum %.0f)\n", (system_time() - start) / static_cast<double>(measures), total);

	window->Lock();
	window->Quit();
	delete picture;
	delete other;
	return 0;
}
