// The splitter in a real window: the user drags the bar within the minimums, the window's resizing keeps the
// bar where the user left it, keys typed in the splitter reach the window, and what the window shows.
#include "UiDriver.h"

#include <Autolock.h>
#include <Message.h>
#include <SplitPane.h>
#include <Window.h>

#include <TestHome.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Puts a splitter with a red and a blue pane in a 600 by 400 window, drives it with mouse and key
// input, and reads back the bar position, frames and pixels. The window records key messages and
// consumes them. Its own thread handles the input, so the tests wait for idle before they check,
// and take the window lock around direct calls to the views.
class KeyWindow : public BWindow {
public:
	KeyWindow() : BWindow(BRect(100, 100, 699, 499), "split", B_TITLED_WINDOW, 0) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_KEY_DOWN) {
			int32 raw = 0;
			message->FindInt32("raw_char", &raw);
			lastKey = raw;
			// Counted after the key is stored, so a test that sees a count above zero also reads
			// the matching lastKey.
			keys++;
			return;
		}
		BWindow::MessageReceived(message);
	}
	std::atomic<int32> lastKey{0};
	std::atomic<int> keys{0};
};

class Pane : public BView {
public:
	Pane(rgb_color colour) : BView(BRect(0, 0, 10, 10), "pane", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(colour);
	}
};

class SplitWindowTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The application object has to exist before a window can be created.
		app = std::make_unique<TestApp>();
		ASSERT_TRUE(app->IsRunning());
		window = new KeyWindow();
		one = new Pane(make_color(200, 60, 60));
		two = new Pane(make_color(60, 60, 200));
		pane = new SplitPane(window->Bounds(), one, two, B_FOLLOW_ALL_SIDES);
		pane->SetBarThickness(6);
		pane->SetBarPosition(BPoint(250, 250));
		pane->SetMinSizeOne(BPoint(200, 200));
		pane->SetMinSizeTwo(BPoint(200, 200));
		window->AddChild(pane);
		// Starts the window's message loop; the views are set up before this, while no other
		// thread uses them.
		window->Show();
		ui::WaitIdle();
	}
	void TearDown() override { app.reset(); }
	float Bar()
	{
		BAutolock lock(window);
		return pane->GetBarPosition().x;
	}

	// Declared before app, so it is created first and destroyed last.
	TestHome home;
	std::unique_ptr<TestApp> app;
	KeyWindow* window = NULL;
	SplitPane* pane = NULL;
	BView* one = NULL;
	BView* two = NULL;
};

} // namespace

TEST_F(SplitWindowTest, DraggingTheBarStaysWithinTheMinimums)
{
	ui::Drag(pane, BPoint(252, 200), BPoint(332, 200));
	ui::WaitIdle();
	EXPECT_EQ(Bar(), 330);
	{
		BAutolock lock(window);
		EXPECT_EQ(one->Frame().right, 329);
		EXPECT_EQ(two->Frame().left, 336);
	}
	// With the bar at 250 this pixel belonged to blue pane two; red shows that the move was also
	// drawn.
	EXPECT_EQ(ui::PixelAt(pane, BPoint(320, 100)), make_color(200, 60, 60)) << "pane one grew under the pointer";

	ui::Drag(pane, BPoint(332, 200), BPoint(590, 200));
	ui::WaitIdle();
	EXPECT_EQ(Bar(), 600 - 6 - 200);
	ui::Drag(pane, BPoint(396, 200), BPoint(5, 200));
	ui::WaitIdle();
	EXPECT_EQ(Bar(), 200);

	BMessage settings;
	BAutolock lock(window);
	ASSERT_EQ(pane->GetState(&settings), B_OK);
	BPoint stored;
	ASSERT_EQ(settings.FindPoint("split:pos", &stored), B_OK);
	EXPECT_EQ(stored.x, 200);
}

TEST_F(SplitWindowTest, ResizingKeepsTheBarWhereTheUserLeftIt)
{
	{
		// The lock ends with this block because the window's thread needs it to handle the resize
		// that WaitIdle waits for.
		BAutolock lock(window);
		pane->SetBarPosition(BPoint(350, 0));
		window->ResizeTo(499, 399);
	}
	ui::WaitIdle();
	// The 294 here is only the shown position. The asked 350 is remembered and comes back once the
	// window is 800 wide.
	EXPECT_EQ(Bar(), 500 - 6 - 200);
	{
		BAutolock lock(window);
		window->ResizeTo(799, 399);
	}
	ui::WaitIdle();
	EXPECT_EQ(Bar(), 350);
	BAutolock lock(window);
	EXPECT_EQ(two->Frame(), BRect(356, 0, 799, 399));
}

TEST_F(SplitWindowTest, KeysTypedInTheSplitterReachTheWindow)
{
	{
		BAutolock lock(window);
		pane->MakeFocus(true);
	}
	TestApp::Key(window, B_DOWN_ARROW);
	ASSERT_TRUE(ui::WaitFor([&] { return window->keys.load() > 0; }));
	EXPECT_EQ(window->lastKey.load(), B_DOWN_ARROW);
	// The wait above ends at the first key, so this one gives a repeated message time to arrive
	// before the count is checked.
	ui::WaitIdle();
	EXPECT_EQ(window->keys.load(), 1) << "handed on once, not in a loop";
}

TEST_F(SplitWindowTest, Screenshot)
{
	std::string path = ui::SaveScreenshot(window, "splitpane.png");
	EXPECT_FALSE(path.empty());
	EXPECT_EQ(ui::PixelAt(pane, BPoint(100, 100)), make_color(200, 60, 60));
	EXPECT_EQ(ui::PixelAt(pane, BPoint(500, 100)), make_color(60, 60, 200));
	EXPECT_EQ(ui::PixelAt(pane, BPoint(252, 10)), make_color(216, 216, 216)) << "the bar";
}
