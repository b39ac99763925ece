// Windows and input as a user meets them: clicks reach the view under the pointer, wheels, keys and
// shortcuts, resizing with the resizing modes, modal windows, locking from other threads, drag and drop.
#include "InterfaceTestSupport.h"

#include <Autolock.h>
#include <Entry.h>
#include <Path.h>
#include <Screen.h>

#include <string.h>
#include <unistd.h>

#include <thread>

namespace {

// Adds nothing to WindowTest and just groups the tests. The usual order is to set up views under
// the window's lock, release it, send input through TestApp, wait for idle, then lock again to
// read what the ProbeViews recorded. The window's thread needs the lock to handle events, so
// waiting while holding it would block the very events awaited.
class InputTest : public WindowTest {};

TEST_F(InputTest, AClickReachesTheViewUnderThePointer)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(200, 100, &probe);
	window->Lock();
	// Two siblings with a gap between them, on a parent that fills the window: a click must go to
	// one child and not to the other or the parent.
	ProbeView* left = new ProbeView(BRect(10, 10, 59, 59), "left");
	ProbeView* right = new ProbeView(BRect(100, 10, 149, 59), "right");
	probe->AddChild(left);
	probe->AddChild(right);
	window->Unlock();
	ASSERT_TRUE(TestApp::WaitForIdle());

	TestApp::Click(window, BPoint(120, 30), B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(TestApp::WaitForIdle());
	{
		BAutolock lock(window);
		ASSERT_EQ(1, right->Count(B_MOUSE_DOWN));
		EXPECT_EQ(0, left->Count(B_MOUSE_DOWN));
		EXPECT_EQ(0, probe->Count(B_MOUSE_DOWN));
		const ProbeView::Event* down = right->Last(B_MOUSE_DOWN);
		// The click at (120, 30) less the view's corner (100, 10).
		EXPECT_EQ(BPoint(20, 20), down->where);  // in the view's own coordinates
		EXPECT_EQ(B_SECONDARY_MOUSE_BUTTON, down->buttons);
		EXPECT_EQ(1, down->clicks);
		EXPECT_EQ(1, right->Count(B_MOUSE_UP));
		EXPECT_EQ(window->FindView("right"), right);
		// The point is in window coordinates, inside the left view's 10 to 59.
		EXPECT_EQ(window->FindView(BPoint(20, 20)), left);
	}

	// A quick second click is a double click; a later click starts again.
	TestApp::ClickView(left, BPoint(5, 5), B_PRIMARY_MOUSE_BUTTON, 2);
	TestApp::ClickView(left, BPoint(5, 5));
	ASSERT_TRUE(TestApp::WaitForIdle());
	BAutolock lock(window);
	// The click counts in order of arrival: the double click gives 1 and 2, the separate click 1
	// again.
	std::vector<int32> clicks;
	for (const ProbeView::Event& event : left->events) {
		if (event.what == B_MOUSE_DOWN)
			clicks.push_back(event.clicks);
	}
	EXPECT_EQ((std::vector<int32>{1, 2, 1}), clicks);
	EXPECT_EQ(B_PRIMARY_MOUSE_BUTTON, left->Last(B_MOUSE_DOWN)->buttons);
}

// Stands for a view that handles a key and also hands it on to its window.
class KeyForwardingView : public ProbeView {
public:
	KeyForwardingView(BRect frame) : ProbeView(frame, "forwarder") {}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		ProbeView::KeyDown(bytes, numBytes);
		// The message being handled is posted as it is, so the window gets a real B_KEY_DOWN. If
		// it were sent on to the focus view again, this view would post it again without end; the
		// test's count of one rules that out.
		Window()->PostMessage(Window()->CurrentMessage());
	}
};

// Counts the key messages that reach the window's own MessageReceived, then passes them on so that
// the default handling still runs.
class KeyWindow : public BWindow {
public:
	KeyWindow() : BWindow(BRect(100, 100, 199, 199), "keys", B_TITLED_WINDOW, 0) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_KEY_DOWN)
			keys++;
		BWindow::MessageReceived(message);
	}
	int32 keys = 0;
};

TEST_F(InputTest, AKeyAViewPassesToItsWindowReachesTheWindowsMessageReceived)
{
	KeyWindow* window = new KeyWindow();
	KeyForwardingView* view = new KeyForwardingView(window->Bounds());
	window->AddChild(view);
	// The window's thread starts with Show(), so the views can be put in place and focused here
	// without locking.
	view->MakeFocus();
	window->Show();
	TestApp::Type(window, "k");
	ASSERT_TRUE(TestApp::WaitForIdle());
	BAutolock lock(window);
	// Exactly one on each side: the posted copy must not come back to the view.
	EXPECT_EQ(1, view->Count(B_KEY_DOWN));
	EXPECT_EQ(1, window->keys);
}

TEST_F(InputTest, AWindowOpenedFromAnotherWindowsThreadShowsAndDraws)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	// Written by the first window's thread and read by the test's thread, hence atomic.
	std::atomic<BWindow*> opened{nullptr};
	{
		BAutolock lock(window);
		// This runs in the first window's thread, in the middle of handling a click, and not in
		// the thread that runs the test.
		probe->mouseDown = [&opened](BView*, BPoint) {
			BWindow* second = new BWindow(BRect(300, 300, 349, 349), "second", B_TITLED_WINDOW, 0);
			ProbeView* content = new ProbeView(second->Bounds(), "content", B_FOLLOW_ALL_SIDES);
			content->SetViewColor(0, 128, 0);
			second->AddChild(content);
			second->Show();
			// Set last, so that once the test sees the pointer the window has its content and has
			// been shown.
			opened = second;
		};
	}
	TestApp::Click(window, BPoint(10, 10));
	// The pointer is awaited first, since the calls that follow use it.
	ASSERT_TRUE(TestApp::WaitFor([&] { return opened.load() != nullptr; }));
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_TRUE(TestApp::NativeVisible(opened));
	std::unique_ptr<BBitmap> pixels = TestApp::Capture(opened);
	ASSERT_NE(nullptr, pixels);
	// No drawing function is set, so this green can come only from the view colour that fills the
	// background.
	EXPECT_EQ(make_color(0, 128, 0), TestApp::PixelAt(pixels.get(), 25, 25));
	EXPECT_EQ(2, be_app->CountWindows());
}

TEST_F(InputTest, TheWheelIsPositiveDownward)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	TestApp::Wheel(window, BPoint(50, 50), 1);
	// Opposite sign and another size, so both the direction and the amount have to come through.
	TestApp::Wheel(window, BPoint(50, 50), -2);
	ASSERT_TRUE(TestApp::WaitForIdle());
	BAutolock lock(window);
	ASSERT_EQ(2, probe->Count(B_MOUSE_WHEEL_CHANGED));
	// Reading the second to last event is possible because the count of two has been asserted just
	// above.
	EXPECT_FLOAT_EQ(1.0f, probe->events[probe->events.size() - 2].wheel);
	EXPECT_FLOAT_EQ(-2.0f, probe->events.back().wheel);
}

TEST_F(InputTest, MouseEventMaskKeepsPointerEventsAfterLeavingTheView)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(200, 100, &probe);
	window->Lock();
	ProbeView* band = new ProbeView(BRect(10, 10, 49, 49), "band");
	// Asked for during the mouse down, the mask holds until the buttons are released. Without it
	// the release would go to the view under the pointer.
	band->mouseDown = [](BView* view, BPoint) { view->SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS); };
	probe->AddChild(band);
	window->Unlock();
	ASSERT_TRUE(TestApp::WaitForIdle());

	// The drag starts inside the band and ends far outside it, over the parent.
	TestApp::Drag(window, BPoint(20, 20), BPoint(150, 80));
	ASSERT_TRUE(TestApp::WaitForIdle());
	BAutolock lock(window);
	ASSERT_EQ(1, band->Count(B_MOUSE_UP));
	EXPECT_EQ(0, probe->Count(B_MOUSE_UP));
	// Still in the band's own coordinates, (150, 80) less (10, 10), though its bounds end at 39.
	EXPECT_EQ(BPoint(140, 70), band->Last(B_MOUSE_UP)->where);
	EXPECT_EQ(BPoint(140, 70), band->Last(B_MOUSE_MOVED)->where);
	// Released: the next click goes to the view under the pointer again.
	window->Unlock();
	TestApp::Click(window, BPoint(150, 80));
	ASSERT_TRUE(TestApp::WaitForIdle());
	// The BAutolock above still counts on the lock and releases it at the end of the test, so it
	// has to be taken again.
	window->Lock();
	EXPECT_EQ(1, probe->Count(B_MOUSE_DOWN));
}

TEST_F(InputTest, KeysGoToTheFocusViewAndCommandKeysToShortcuts)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	ProbeView* shortcutTarget;
	{
		BAutolock lock(window);
		probe->MakeFocus(true);
		EXPECT_TRUE(probe->IsFocus());
		EXPECT_EQ(probe, window->CurrentFocus());
		shortcutTarget = new ProbeView(BRect(0, 0, 1, 1), "target");
		probe->AddChild(shortcutTarget);
		// Registered as 'E' and pressed as 'e' below, so case must not matter. The window takes
		// over the message.
		window->AddShortcut('E', B_COMMAND_KEY, new BMessage('shrt'), shortcutTarget);
	}
	TestApp::Type(window, "aZ");
	TestApp::Key(window, B_PAGE_DOWN);
	// Function keys share one character, B_FUNCTION_KEY; the key code is what tells F2 from the
	// others.
	TestApp::Key(window, B_FUNCTION_KEY, 0, B_F2_KEY);
	TestApp::Key(window, 'e', B_COMMAND_KEY);
	TestApp::Key(window, 'x', B_COMMAND_KEY);
	ASSERT_TRUE(TestApp::WaitForIdle());

	BAutolock lock(window);
	std::vector<std::string> bytes;
	for (const ProbeView::Event& event : probe->events) {
		if (event.what == B_KEY_DOWN)
			bytes.push_back(event.bytes);
	}
	// Six keys are sent and five arrive: command with 'e' is used up by the shortcut.
	ASSERT_EQ(5u, bytes.size());
	EXPECT_EQ("a", bytes[0]);
	EXPECT_EQ("Z", bytes[1]);
	EXPECT_EQ(std::string(1, B_PAGE_DOWN), bytes[2]);
	EXPECT_EQ(std::string(1, B_FUNCTION_KEY), bytes[3]);
	// Ctrl+X has no shortcut: the focus view gets the plain letter with the command modifier.
	EXPECT_EQ("x", bytes[4]);
	// Tested as a bit, as other modifiers may be set along with it.
	EXPECT_TRUE(probe->Last(B_KEY_DOWN)->modifiers & B_COMMAND_KEY);
	EXPECT_EQ('x', probe->Last(B_KEY_DOWN)->rawChar);
	// The target isn't the focus view, so the message got there by the shortcut's target alone.
	ASSERT_EQ(1u, shortcutTarget->received.size());
	EXPECT_EQ(static_cast<uint32>('shrt'), shortcutTarget->received[0].what);
}

TEST_F(InputTest, AFollowAllSidesChildGrowsWithItsWindow)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(200, 100, &probe);
	ProbeView* fixed;
	ProbeView* wide;
	{
		BAutolock lock(window);
		// Tied to the right and bottom edges, this view should move and keep its size, while the
		// next one keeps its left edge and grows with the right one.
		fixed = new ProbeView(BRect(5, 5, 24, 24), "fixed", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		wide = new ProbeView(BRect(10, 30, 189, 49), "wide", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
		probe->AddChild(fixed);
		probe->AddChild(wide);
		// ResizeTo takes the size less one, so 299 and 149 mean 300 x 150 pixels: 100 wider and 50
		// higher than before.
		window->ResizeTo(299, 149);
		// The checks in this block run before the lock is released, so the new layout has to be in
		// place as soon as ResizeTo returns.
		EXPECT_EQ(BRect(0, 0, 299, 149), window->Bounds());
		EXPECT_EQ(BRect(0, 0, 299, 149), probe->Frame());
		ASSERT_FALSE(probe->resizes.empty());
		EXPECT_EQ(BPoint(299, 149), probe->resizes.back());
		// Moved by the full growth, 5 + 100 and 5 + 50. The wide view's right edge goes from 189
		// to 289.
		EXPECT_EQ(BRect(105, 55, 124, 74), fixed->Frame());
		EXPECT_EQ(BRect(10, 30, 289, 49), wide->Frame());
		// A view that has only moved must not be told about a resize.
		EXPECT_TRUE(fixed->resizes.empty());
	}
	ASSERT_TRUE(TestApp::WaitForIdle());
	{
		BAutolock lock(window);
		// Looked at again after the events have been handled, to see that the resize was kept and
		// the corner stayed at (100, 100).
		EXPECT_EQ(BRect(100, 100, 399, 249), window->Frame());
	}
	std::unique_ptr<BBitmap> pixels = TestApp::Capture(window);
	ASSERT_NE(nullptr, pixels);
	EXPECT_EQ(BRect(0, 0, 299, 149), pixels->Bounds());
}

TEST_F(InputTest, AnotherThreadThatLocksTheWindowChangesWhatIsDrawn)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(50, 50, &probe);
	std::thread other([window, probe] {
		BAutolock lock(window);
		probe->SetViewColor(0, 0, 255);
		// Setting the view colour alone doesn't repaint; invalidating does.
		probe->Invalidate();
	});
	// Joined before waiting, or the program could be idle before the thread has changed anything.
	other.join();
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::unique_ptr<BBitmap> pixels = TestApp::Capture(window);
	ASSERT_NE(nullptr, pixels);
	EXPECT_EQ(make_color(0, 0, 255), TestApp::PixelAt(pixels.get(), 25, 25));

	// Drawing outside Draw shows too.
	std::thread painter([window, probe] {
		BAutolock lock(window);
		probe->SetHighColor(0, 255, 0);
		// No Invalidate here: the pixels have to come from this call itself.
		probe->FillRect(BRect(0, 0, 4, 4));
	});
	painter.join();
	ASSERT_TRUE(TestApp::WaitForIdle());
	pixels = TestApp::Capture(window);
	// The last pixel inside the rectangle; (5, 5) is the first one diagonally outside and must
	// keep the view colour.
	EXPECT_EQ(make_color(0, 255, 0), TestApp::PixelAt(pixels.get(), 4, 4));
	EXPECT_EQ(make_color(0, 0, 255), TestApp::PixelAt(pixels.get(), 5, 5));
}

TEST_F(InputTest, AModalWindowKeepsTheUserAwayFromTheOthers)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	ProbeView* modalProbe;
	// This feel blocks the other windows of the application while the window is open.
	BWindow* modal = OpenWindow(80, 80, &modalProbe, B_NOT_RESIZABLE, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL);
	{
		BAutolock lock(modal);
		EXPECT_TRUE(modal->IsModal());
	}
	// The first click must be swallowed, while the second shows that the modal window itself still
	// gets input.
	TestApp::Click(window, BPoint(50, 50));
	TestApp::Click(modal, BPoint(10, 10));
	ASSERT_TRUE(TestApp::WaitForIdle());
	{
		BAutolock lock(window);
		EXPECT_EQ(0, probe->Count(B_MOUSE_DOWN));
	}
	{
		BAutolock lock(modal);
		EXPECT_EQ(1, modalProbe->Count(B_MOUSE_DOWN));
	}
	modal->Lock();
	modal->Quit();
	ASSERT_TRUE(TestApp::WaitForIdle());
	TestApp::Click(window, BPoint(50, 50));
	ASSERT_TRUE(TestApp::WaitForIdle());
	BAutolock lock(window);
	// Exactly one, so the earlier click was dropped and not held back until the modal window
	// closed.
	EXPECT_EQ(1, probe->Count(B_MOUSE_DOWN));
}

TEST_F(InputTest, APopUpWindowShowsAtItsPointAndTakesClicks)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	// Frame (150, 160) to (229, 219) overlaps the first window, whose corner is at (100, 100).
	BWindow* popUp = new BWindow(BRect(150, 160, 229, 219), "menu", B_NO_BORDER_WINDOW_LOOK,
		B_FLOATING_ALL_WINDOW_FEEL, B_KIT_POP_UP_WINDOW | B_NOT_RESIZABLE);
	ProbeView* item = new ProbeView(popUp->Bounds(), "item", B_FOLLOW_ALL_SIDES);
	popUp->AddChild(item);
	popUp->Show();
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_TRUE(TestApp::NativeVisible(popUp));
	// On screen this is (160, 170), a point that lies in both windows, so the click shows which
	// one is on top.
	TestApp::MouseDown(popUp, BPoint(10, 10));
	TestApp::MouseUp(popUp, BPoint(10, 10));
	ASSERT_TRUE(TestApp::WaitForIdle());
	popUp->Lock();
	EXPECT_EQ(1, item->Count(B_MOUSE_DOWN));
	// The window must appear exactly where it was asked for, without being moved or given room for
	// a border.
	EXPECT_EQ(BRect(150, 160, 229, 219), popUp->Frame());
	// Quit() deletes the window and its views, so the item's events are read before it.
	popUp->Quit();
	BAutolock lock(window);
	EXPECT_EQ(0, probe->Count(B_MOUSE_DOWN));
}

TEST_F(InputTest, HiddenWindowsKeepTheirThreadAndCloseBoxAsksToQuit)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	thread_id thread;
	{
		BAutolock lock(window);
		// Kept to compare after hiding, since a hidden window has to go on running in the same
		// thread.
		thread = window->Thread();
		window->Hide();
		EXPECT_TRUE(window->IsHidden());
	}
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_FALSE(TestApp::NativeVisible(window));
	// A messenger can be asked whether its target still exists without touching the window, which
	// is needed below once the window may be deleted.
	BMessenger messenger(window);
	EXPECT_TRUE(messenger.IsValid());
	{
		BAutolock lock(window);
		EXPECT_EQ(thread, window->Thread());
		window->Show();
	}
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_TRUE(TestApp::NativeVisible(window));
	EXPECT_TRUE(TestApp::NativeActive(window));
	{
		BAutolock lock(window);
		EXPECT_TRUE(window->IsActive());
	}

	TestApp::CloseBox(window);
	// From here the window pointer may be dangling, so the test watches the messenger and the
	// application's count of windows instead.
	ASSERT_TRUE(TestApp::WaitFor([&] { return !messenger.IsValid(); }));
	EXPECT_EQ(0, be_app->CountWindows());
}

TEST_F(InputTest, MovingAndTheScreen)
{
	// Qt's offscreen screen (800 x 800 in Qt 6.4).
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	EXPECT_EQ(0, screen.left);
	EXPECT_EQ(0, screen.top);
	// Width() is right less left, so 599 means at least 600 pixels.
	EXPECT_GE(screen.Width(), 599);
	EXPECT_GE(screen.Height(), 599);
	TestApp::SetScreenFrame(BRect(0, 0, 1279, 1023));
	EXPECT_EQ(BRect(0, 0, 1279, 1023), BScreen().Frame());
	// An invalid rectangle takes the set frame away again, and the next line expects the first
	// frame back.
	TestApp::SetScreenFrame(BRect());
	EXPECT_EQ(screen, BScreen(B_MAIN_SCREEN_ID).Frame());
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 50, &probe);
	{
		BAutolock lock(window);
		window->MoveTo(300, 200);
		// Moving keeps the size: 300 + 99 and 200 + 49.
		EXPECT_EQ(BRect(300, 200, 399, 249), window->Frame());
		// The view sits at the window's corner, so the window's position is added: 300 + 5 and 200
		// + 6. Converting back must give the starting point.
		BPoint point = probe->ConvertToScreen(BPoint(5, 6));
		EXPECT_EQ(BPoint(305, 206), point);
		EXPECT_EQ(BPoint(5, 6), probe->ConvertFromScreen(point));
		window->SetTitle("Renamed");
		EXPECT_STREQ("Renamed", window->Title());
	}
	ASSERT_TRUE(TestApp::WaitForIdle());
	BAutolock lock(window);
	// The same frame once the events have been handled, so the move wasn't undone or shifted by
	// them.
	EXPECT_EQ(BRect(300, 200, 399, 249), window->Frame());
}

TEST_F(InputTest, FilesDroppedFromOutsideArriveAsRefs)
{
	// The space in the name shows whether it comes through as it is, neither escaped nor cut off.
	std::string path = home.WriteFile("photos/a b.jpg", "not really");
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	const char* paths[] = {path.c_str()};
	TestApp::DropFiles(window, BPoint(40, 40), paths, 1);
	ASSERT_TRUE(TestApp::WaitForIdle());
	BAutolock lock(window);
	ASSERT_EQ(1u, probe->received.size());
	BMessage& dropped = probe->received[0];
	EXPECT_EQ(static_cast<uint32>(B_SIMPLE_DATA), dropped.what);
	EXPECT_TRUE(dropped.WasDropped());
	entry_ref ref;
	// From the ref to an entry and on to a path: the result must be the path that was dropped, not
	// merely the same file name.
	ASSERT_EQ(B_OK, dropped.FindRef("refs", &ref));
	EXPECT_STREQ("a b.jpg", ref.name);
	BEntry entry(&ref);
	BPath found;
	ASSERT_EQ(B_OK, entry.GetPath(&found));
	EXPECT_STREQ(path.c_str(), found.Path());
}

TEST_F(InputTest, DragMessageInsideTheProgramDropsOnTheViewUnderThePointer)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(200, 100, &probe);
	ProbeView* source;
	ProbeView* target;
	{
		BAutolock lock(window);
		source = new ProbeView(BRect(0, 0, 49, 49), "source");
		target = new ProbeView(BRect(100, 0, 149, 49), "target");
		// The drag has to be started from within the mouse down, while the button is held. The
		// message lives on the stack, as DragMessage makes its own copy.
		source->mouseDown = [](BView* view, BPoint) {
			BMessage message('drag');
			message.AddString("what", "picture");
			view->DragMessage(&message, BRect(0, 0, 9, 9));
		};
		probe->AddChild(source);
		probe->AddChild(target);
	}
	TestApp::Drag(window, BPoint(10, 10), BPoint(120, 20));
	ASSERT_TRUE(TestApp::WaitForIdle());
	BAutolock lock(window);
	ASSERT_EQ(1u, target->received.size());
	EXPECT_EQ(static_cast<uint32>('drag'), target->received[0].what);
	EXPECT_TRUE(target->received[0].WasDropped());
	EXPECT_STREQ("picture", target->received[0].GetString("what", ""));
	// Drop points are in screen coordinates: the window's corner (100, 100) plus (120, 20).
	EXPECT_EQ(BPoint(220, 120), target->received[0].DropPoint());
	// The view where the drag began must not get its own message.
	EXPECT_TRUE(source->received.empty());

	// With an image of its own (the view takes it over), in the other direction.
	target->mouseDown = [](BView* view, BPoint) {
		BMessage message('back');
		BBitmap* image = new BBitmap(BRect(0, 0, 15, 15), B_CMAP8);
		// The last point is the place in the image that the pointer holds; the receiver gets it
		// back from DropPoint below.
		view->DragMessage(&message, image, B_OP_BLEND, BPoint(8, 8));
	};
	window->Unlock();
	TestApp::Drag(window, BPoint(120, 20), BPoint(20, 20));
	ASSERT_TRUE(TestApp::WaitForIdle());
	// Taken again to balance the unlock, since the BAutolock releases it at the end.
	window->Lock();
	ASSERT_EQ(1u, source->received.size());
	EXPECT_EQ(static_cast<uint32>('back'), source->received[0].what);
	BPoint offset;
	source->received[0].DropPoint(&offset);
	EXPECT_EQ(BPoint(8, 8), offset);
}

}
