// The view tree and the window around it: resizing modes as a table, attach and detach hooks, hidden views,
// focus navigation, pulses, first clicks and GetMouse.
#include "InterfaceTestSupport.h"

#include <Autolock.h>
#include <Cursor.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

namespace {

// Drives real windows, and in one case loose views, to check how views are laid out, attached,
// hidden, focused, pulsed and given input. Tests that use a window open it with its probe view,
// change the tree under the window's lock, and send input through TestApp without holding that
// lock. They then wait for the application to go idle, so that the window's thread has handled the
// input, and lock again to read what the views recorded.
class ViewTreeTest : public WindowTest {};

TEST_F(ViewTreeTest, ResizingModesFollowTheParent)
{
	struct Case {
		uint32 mode;
		BRect after;  // the child (10, 10, 29, 29) after its 100 x 100 parent grew by 50 x 20
	};
	// An edge that follows the right or bottom side moves by the full growth: following the right
	// gives 10 + 50 = 60 and 29 + 50 = 79. Following both sides moves only the far edge, so the
	// child stretches. A centred child moves by half the growth, 25 and 10, and keeps its size.
	const Case cases[] = {
		{B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 29, 29)},
		{B_FOLLOW_NONE, BRect(10, 10, 29, 29)},
		{B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(60, 10, 79, 29)},
		{B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 79, 29)},
		{B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(10, 30, 29, 49)},
		{B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 29, 49)},
		{B_FOLLOW_ALL_SIDES, BRect(10, 10, 79, 49)},
		{B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(35, 20, 54, 39)},
	};
	// This parent belongs to no window, so the test needs no lock. It also owns the children,
	// which stay valid for the checks below until it goes out of scope.
	BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
	std::vector<BView*> children;
	for (const Case& c : cases) {
		BView* child = new BView(BRect(10, 10, 29, 29), "child", c.mode, 0);
		parent.AddChild(child);
		children.push_back(child);
	}
	parent.ResizeBy(50, 20);
	// The edges of a BRect are inclusive: 100 pixels span 0 to 99, and growing by 50 and 20 moves
	// the far edges to 149 and 119.
	EXPECT_EQ(BRect(0, 0, 149, 119), parent.Frame());
	for (size_t i = 0; i < children.size(); i++)
		EXPECT_EQ(cases[i].after, children[i]->Frame()) << "mode " << std::hex << cases[i].mode;
}

// Writes its hooks into a log shared by several views, so that the order between views shows as
// well as the order within one. The log is borrowed and must outlive every hook call.
class HookView : public ProbeView {
public:
	HookView(BRect frame, const char* name, std::vector<std::string>* log) : ProbeView(frame, name), fLog(log) {}
	void AttachedToWindow() override { fLog->push_back(std::string("attached ") + Name()); }
	void AllAttached() override { fLog->push_back(std::string("all attached ") + Name()); }
	void DetachedFromWindow() override { fLog->push_back(std::string("detached ") + Name()); }
	void AllDetached() override { fLog->push_back(std::string("all detached ") + Name()); }

private:
	std::vector<std::string>* fLog;
};

TEST_F(ViewTreeTest, AttachAndDetachHooksRunInTreeOrder)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	std::vector<std::string> log;
	HookView* parent = new HookView(BRect(0, 0, 49, 49), "parent", &log);
	// The child joins while the parent is still outside any window, so no hook runs yet. Adding
	// the parent to the probe then attaches both at once.
	parent->AddChild(new HookView(BRect(0, 0, 9, 9), "child", &log));
	BAutolock lock(window);
	probe->AddChild(parent);
	// The first hook runs from the parent down, the second from the child back up. When
	// AllAttached() reaches a view, its whole subtree is already attached.
	EXPECT_EQ((std::vector<std::string>{"attached parent", "attached child", "all attached child",
				  "all attached parent"}),
		log);
	EXPECT_EQ(window, parent->ChildAt(0)->Window());
	EXPECT_EQ(probe, parent->Parent());
	EXPECT_EQ(nullptr, probe->Parent());  // the window's own top view stays out of sight
	log.clear();
	// Removal keeps the same pattern, parent first and then child first. It also hands the subtree
	// back to the test, which has to delete it.
	EXPECT_TRUE(parent->RemoveSelf());
	EXPECT_EQ((std::vector<std::string>{"detached parent", "detached child", "all detached child",
				  "all detached parent"}),
		log);
	EXPECT_EQ(nullptr, parent->Window());
	// The child is still in its parent's tree; only the link to the window is gone, for the whole
	// subtree.
	EXPECT_EQ(nullptr, parent->ChildAt(0)->Window());
	// Takes the child with it.
	delete parent;
}

TEST_F(ViewTreeTest, HiddenViewsNeitherDrawNorTakeClicks)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	ProbeView* child;
	{
		BAutolock lock(window);
		child = new ProbeView(BRect(0, 0, 49, 49), "child");
		child->SetViewColor(255, 0, 0);
		probe->AddChild(child);
		// Hiding under the same lock that added the child leaves the window's thread no chance to
		// draw it in between, which the check for empty updates relies on.
		child->Hide();
		EXPECT_TRUE(child->IsHidden());
	}
	ASSERT_TRUE(TestApp::WaitForIdle());
	// The point lies inside the hidden child, so the click has to reach the probe behind it.
	TestApp::Click(window, BPoint(10, 10));
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::unique_ptr<BBitmap> pixels = TestApp::Capture(window);
	EXPECT_EQ(make_color(255, 255, 255), TestApp::PixelAt(pixels.get(), 10, 10));
	{
		BAutolock lock(window);
		EXPECT_EQ(0, child->Count(B_MOUSE_DOWN));
		EXPECT_EQ(1, probe->Count(B_MOUSE_DOWN));
		EXPECT_TRUE(child->updates.empty());
		child->Show();
	}
	ASSERT_TRUE(TestApp::WaitForIdle());
	pixels = TestApp::Capture(window);
	EXPECT_EQ(make_color(255, 0, 0), TestApp::PixelAt(pixels.get(), 10, 10));
	// The child's last pixel is 49, so (50, 50) is the first point past its corner and keeps the
	// probe's white.
	EXPECT_EQ(make_color(255, 255, 255), TestApp::PixelAt(pixels.get(), 50, 50));
}

TEST_F(ViewTreeTest, TabMovesTheFocusAmongNavigableViews)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	BView* first;
	BView* second;
	{
		BAutolock lock(window);
		first = new BView(BRect(0, 0, 9, 9), "first", B_FOLLOW_NONE, B_NAVIGABLE);
		probe->AddChild(first);
		// Sits between the two navigable views, so that Tab has to skip it.
		probe->AddChild(new BView(BRect(10, 0, 19, 9), "not navigable", B_FOLLOW_NONE, 0));
		second = new BView(BRect(20, 0, 29, 9), "second", B_FOLLOW_NONE, B_NAVIGABLE);
		probe->AddChild(second);
		first->MakeFocus();
	}
	TestApp::Key(window, B_TAB);
	ASSERT_TRUE(TestApp::WaitForIdle());
	{
		BAutolock lock(window);
		EXPECT_EQ(second, window->CurrentFocus());
		EXPECT_FALSE(first->IsFocus());
	}
	// One step forward and one back must end where they began, on the second view.
	TestApp::Key(window, B_TAB);
	TestApp::Key(window, B_TAB, B_SHIFT_KEY);
	ASSERT_TRUE(TestApp::WaitForIdle());
	BAutolock lock(window);
	EXPECT_EQ(second, window->CurrentFocus());
}

class PulseView : public BView {
public:
	PulseView(BRect frame) : BView(frame, "pulse", B_FOLLOW_NONE, B_PULSE_NEEDED) {}
	void Pulse() override { pulses++; }
	// Atomic because the window's thread counts while the test polls without the lock.
	std::atomic<int32> pulses{0};
};

TEST_F(ViewTreeTest, ViewsThatNeedPulsesGetThem)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	PulseView* pulse = new PulseView(BRect(0, 0, 9, 9));
	{
		BAutolock lock(window);
		// The rate is in microseconds, so pulses come 20 ms apart and three take about 60 ms.
		window->SetPulseRate(20000);
		EXPECT_EQ(20000, window->PulseRate());
		probe->AddChild(pulse);
	}
	EXPECT_TRUE(TestApp::WaitFor([&] { return pulse->pulses >= 3; }));
}

TEST_F(ViewTreeTest, AFirstClickOnlyActivatesUnlessTheWindowAcceptsIt)
{
	ProbeView* plainProbe;
	BWindow* plain = OpenWindow(100, 100, &plainProbe);
	ProbeView* acceptingProbe;
	BWindow* accepting = OpenWindow(100, 100, &acceptingProbe, B_WILL_ACCEPT_FIRST_CLICK);
	ProbeView* otherProbe;
	BWindow* other = OpenWindow(100, 100, &otherProbe);
	// A view of a window that accepts the first click handles it as any click: the window is active then, as
	// the grid checks before it acts on a click.
	bool activeAtClick = false;
	// Both flags start at the value the test rejects, so it also fails if the hook never runs.
	bool markedFirst = true;
	acceptingProbe->mouseDown = [&](BView* view, BPoint) {
		activeAtClick = view->Window()->IsActive();
		markedFirst = view->Window()->CurrentMessage()->HasBool("be:first_click");
	};

	// The driver activates its target first; press directly to click into inactive windows.
	for (BWindow* window : {plain, accepting}) {
		// Each round first makes the other window active, since the press of the round before may
		// have activated its own target.
		TestApp::Click(other, BPoint(5, 5));
		ASSERT_TRUE(TestApp::WaitForIdle());
		ASSERT_TRUE(TestApp::NativeActive(other));
		TestApp::MouseDown(window, BPoint(5, 5));
		TestApp::MouseUp(window, BPoint(5, 5));
	}
	ASSERT_TRUE(TestApp::WaitForIdle());
	BAutolock lockPlain(plain);
	BAutolock lockAccepting(accepting);
	EXPECT_EQ(1, acceptingProbe->Count(B_MOUSE_DOWN));
	EXPECT_EQ(0, plainProbe->Count(B_MOUSE_DOWN));
	EXPECT_TRUE(accepting->IsActive());
	EXPECT_TRUE(activeAtClick);
	EXPECT_FALSE(markedFirst);
}

TEST_F(ViewTreeTest, AClickRightAfterAMenuWentAwayIsAnOrdinaryClick)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	BWindow* menu = new BWindow(BRect(300, 300, 359, 359), "menu", B_NO_BORDER_WINDOW_LOOK,
		B_FLOATING_ALL_WINDOW_FEEL, B_KIT_POP_UP_WINDOW | B_NOT_RESIZABLE);
	menu->Show();
	// The menu must really have the native focus before it is hidden, or the state tested below
	// can't arise.
	ASSERT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeActive(menu); }));
	// The moment between a menu's window going away and the window system handing the focus on: Qt still
	// names the hidden menu as its focus window when the click arrives.
	TestApp::OnDisplayThread([&] {
		QWindow* shown = NULL;
		QWindow* target = NULL;
		for (QWindow* native : QGuiApplication::topLevelWindows()) {
			if (native->title() == "menu")
				shown = native;
			else if (native->title() == "Test")
				target = native;
		}
		// A failed ASSERT leaves only this lambda; the test itself goes on after it.
		ASSERT_TRUE(shown != NULL && target != NULL);
		shown->hide();
		ASSERT_EQ(QGuiApplication::focusWindow(), shown);
		QPointF where(5, 5);
		QMouseEvent press(QEvent::MouseButtonPress, where, target->mapToGlobal(where), Qt::LeftButton,
			Qt::LeftButton, Qt::NoModifier);
		QMouseEvent release(QEvent::MouseButtonRelease, where, target->mapToGlobal(where), Qt::LeftButton,
			Qt::NoButton, Qt::NoModifier);
		// sendEvent() delivers before it returns, so the click arrives while Qt still names the
		// hidden menu as its focus window.
		QCoreApplication::sendEvent(target, &press);
		QCoreApplication::sendEvent(target, &release);
	});
	ASSERT_TRUE(TestApp::WaitForIdle());
	{
		BAutolock lock(window);
		EXPECT_EQ(1, probe->Count(B_MOUSE_DOWN));
	}
	// Quit() has to be called with the window locked, and it deletes the window.
	menu->Lock();
	menu->Quit();
}

TEST_F(ViewTreeTest, TheCursorIsTheOneOfTheViewUnderThePointer)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	{
		BAutolock lock(window);
		ProbeView* text = new ProbeView(BRect(50, 50, 99, 99), "text");
		probe->AddChild(text);
		BCursor beam(B_CURSOR_ID_I_BEAM);
		text->SetViewCursor(&beam);
	}
	TestApp::MouseMove(window, BPoint(10, 10));
	ASSERT_TRUE(TestApp::WaitForIdle());
	int32 normal = TestApp::NativeCursorShape(window);
	TestApp::MouseMove(window, BPoint(60, 60));
	ASSERT_TRUE(TestApp::WaitForIdle());
	int32 overText = TestApp::NativeCursorShape(window);
	// A different point outside the text view: the shape must come back on leaving it, not only
	// change on entering.
	TestApp::MouseMove(window, BPoint(20, 20));
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_NE(normal, overText);
	EXPECT_EQ(normal, TestApp::NativeCursorShape(window));
}

TEST_F(ViewTreeTest, GetMouseTellsWhereThePointerIsInTheView)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	ProbeView* child;
	{
		BAutolock lock(window);
		child = new ProbeView(BRect(20, 30, 69, 79), "child");
		probe->AddChild(child);
	}
	TestApp::MouseDown(window, BPoint(25, 40), B_SECONDARY_MOUSE_BUTTON);
	TestApp::MouseMove(window, BPoint(30, 45), B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(TestApp::WaitForIdle());
	{
		BAutolock lock(window);
		BPoint where;
		uint32 buttons;
		child->GetMouse(&where, &buttons, false);
		// Coordinates are the view's own: the pointer at (30, 45) in the window, less the child's
		// origin (20, 30), gives (10, 15).
		EXPECT_EQ(BPoint(10, 15), where);
		EXPECT_EQ(static_cast<uint32>(B_SECONDARY_MOUSE_BUTTON), buttons);
	}
	TestApp::MouseUp(window, BPoint(30, 45), B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(TestApp::WaitForIdle());
	BAutolock lock(window);
	BPoint where;
	// Starts at a value other than zero, so that the zero below must come from GetMouse().
	uint32 buttons = 99;
	child->GetMouse(&where, &buttons, false);
	EXPECT_EQ(0u, buttons);
}

TEST_F(ViewTreeTest, SizeLimitsLooksAndFeels)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe, B_NOT_CLOSABLE);
	{
		BAutolock lock(window);
		window->SetSizeLimits(50, 199, 40, 149);
		window->ResizeTo(500, 500);
		// Limits apply to width and height as BRect counts them, right minus left, so a maximum of
		// 199 gives bounds up to 199, which is 200 pixels.
		EXPECT_EQ(BRect(0, 0, 199, 149), window->Bounds());
		window->ResizeTo(10, 10);
		EXPECT_EQ(BRect(0, 0, 50, 40), window->Bounds());
		float minWidth, maxWidth, minHeight, maxHeight;
		window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
		EXPECT_EQ(199, maxWidth);
		EXPECT_EQ(40, minHeight);

		EXPECT_EQ(B_TITLED_WINDOW, window->Type());
		window->SetType(B_DOCUMENT_WINDOW);
		EXPECT_EQ(B_DOCUMENT_WINDOW_LOOK, window->Look());
		EXPECT_EQ(B_DOCUMENT_WINDOW, window->Type());
		window->SetLook(B_NO_BORDER_WINDOW_LOOK);
		window->SetFeel(B_FLOATING_ALL_WINDOW_FEEL);
		EXPECT_TRUE(window->IsFloating());
		EXPECT_FALSE(window->IsModal());
		// A type stands for a pair of look and feel. No type matches a borderless look with this
		// floating feel, so the window reports itself as untyped.
		EXPECT_EQ(B_UNTYPED_WINDOW, window->Type());
		EXPECT_TRUE(window->Flags() & B_NOT_CLOSABLE);
	}
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_TRUE(TestApp::NativeVisible(window));
	// Without a close box, closing is not the user's to ask.
	BMessenger messenger(window);
	TestApp::CloseBox(window);
	ASSERT_TRUE(TestApp::WaitForIdle());
	// The messenger stays valid only while its target exists, so this shows the window survived
	// without touching the window itself.
	EXPECT_TRUE(messenger.IsValid());
	std::unique_ptr<BBitmap> pixels = TestApp::Capture(window);
	ASSERT_NE(nullptr, pixels);
	EXPECT_EQ(BRect(0, 0, 50, 40), pixels->Bounds());
}

}
