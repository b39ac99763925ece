// The headless test driver (see TestApp.h).
#include "TestApp.h"

#include <Looper.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>
#include <WindowRegistry.h>

#include "app/private/LockCheck.h"
#include "app/private/LooperPrivate.h"
#include "interface/display/DisplayServer.h"
#include "interface/display/DisplayState.h"
#include "interface/display/WindowData.h"
#include "interface/controls/ControlLook.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The driver's own display thread: Qt runs on it for the whole process.
class DisplayThread {
public:
	// The first call starts the thread. The object is deliberately kept on the heap without a
	// delete: the detached thread goes on using the mutex and queue while the process exits.
	static DisplayThread& Get()
	{
		static DisplayThread* sThread = new DisplayThread;
		return *sThread;
	}

	// Queues the job and returns at once. Jobs run one after another in the order posted, and a
	// TestApp's job lasts as long as its application, so the next application starts after the
	// previous one is deleted.
	void Post(std::function<void()> job)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fJobs.push_back(std::move(job));
		fChanged.notify_all();
	}

private:
	DisplayThread()
	{
		// Started in the constructor's body, when the mutex, condition and queue below are already
		// initialized.
		std::thread([this] {
			for (;;) {
				std::function<void()> job;
				{
					std::unique_lock<std::mutex> guard(fMutex);
					// The predicate covers both a spurious wakeup and a job posted before the
					// thread got here.
					fChanged.wait(guard, [this] { return !fJobs.empty(); });
					job = std::move(fJobs.front());
					fJobs.pop_front();
				}
				// Runs outside the lock; otherwise Post would block for as long as an application
				// runs.
				job();
			}
		}).detach();
	}

	std::mutex fMutex;
	std::condition_variable fChanged;
	std::deque<std::function<void()>> fJobs;
};

// Shared by the test's thread and the job on the display thread. The job holds its own reference,
// so the state lives until both are done with it. The flags change under mutex, first created,
// then finished, and changed announces each.
struct RunState {
	std::mutex mutex;
	std::condition_variable changed;
	// Set once by the job and not cleared after the delete; OnDisplayThread merely tests it for
	// null and relies on finished for the rest.
	BApplication* application = nullptr;
	// Taken when the application is made: it still addresses it safely once the application has quit.
	BMessenger messenger;
	bool created = false;
	bool finished = false;
};

// The state of the latest TestApp, through which the static methods find the application. It stays
// set after the destructor, when its finished flag makes OnDisplayThread return without calling.
std::shared_ptr<RunState> sRun;

// The driver's clock for input events: every separate click starts a second later than the one before.
std::atomic<ulong> sClock{1000000};

// The window's own thread sets its link (when it first shows, when it closes): read it under the lock.
WindowLinkRef LinkOf(BWindow* window)
{
	// A window that cannot be locked counts as no window: the caller gets an empty link. The copy
	// taken below lets callers work without holding the window's lock.
	if (window == nullptr || !window->Lock())
		return WindowLinkRef();
	WindowLinkRef link = BWindow::Private::DataOf(window)->link;
	window->Unlock();
	return link;
}

// Translates a whole mask, so several buttons can be held at once. FirstButton below picks the
// single button an event is about.
Qt::MouseButtons QtButtons(uint32 buttons)
{
	Qt::MouseButtons result;
	if (buttons & B_PRIMARY_MOUSE_BUTTON)
		result |= Qt::LeftButton;
	if (buttons & B_SECONDARY_MOUSE_BUTTON)
		result |= Qt::RightButton;
	if (buttons & B_TERTIARY_MOUSE_BUTTON)
		result |= Qt::MiddleButton;
	return result;
}

// With several bits set, primary wins over secondary and secondary over tertiary. Zero gives
// NoButton, which is what a move needs.
Qt::MouseButton FirstButton(uint32 buttons)
{
	if (buttons & B_PRIMARY_MOUSE_BUTTON)
		return Qt::LeftButton;
	if (buttons & B_SECONDARY_MOUSE_BUTTON)
		return Qt::RightButton;
	if (buttons & B_TERTIARY_MOUSE_BUTTON)
		return Qt::MiddleButton;
	return Qt::NoButton;
}

Qt::KeyboardModifiers QtModifiers(uint32 modifiers)
{
	Qt::KeyboardModifiers result;
	if (modifiers & B_SHIFT_KEY)
		result |= Qt::ShiftModifier;
	// The command key is Qt's Control and, further down, the control key is Qt's Meta. Swapping
	// them would break shortcuts sent through Key.
	if (modifiers & B_COMMAND_KEY)
		result |= Qt::ControlModifier;
	if (modifiers & B_OPTION_KEY)
		result |= Qt::AltModifier;
	if (modifiers & B_CONTROL_KEY)
		result |= Qt::MetaModifier;
	return result;
}

// The native window of a window once the display server shows it (waits for that), activated if asked.
QWindow* NativeShown(BWindow* window, bool activate)
{
	// A window without a link is not waited for; the result is null at once.
	WindowLinkRef link = LinkOf(window);
	if (!link)
		return nullptr;
	QWindow* native = nullptr;
	// The result of WaitFor is not needed: each probe sets native anew, so it is null after a
	// timeout.
	TestApp::WaitFor([&] {
		TestApp::OnDisplayThread([&] {
			QWindow* candidate = display_server::NativeOf(link);
			native = candidate != nullptr && candidate->isVisible() ? candidate : nullptr;
		});
		return native != nullptr;
	});
	if (native != nullptr && activate) {
		TestApp::OnDisplayThread([&] {
			// A popup is left alone, and so is a window that has the focus already.
			if (QGuiApplication::focusWindow() != native && native->type() != Qt::Popup)
			{
				// The first flush delivers events queued earlier, before the focus moves; the
				// second delivers what the request queued, so that input sent next finds the
				// window activated where the platform grants it.
				QWindowSystemInterface::flushWindowSystemEvents();
				native->requestActivate();
				QWindowSystemInterface::flushWindowSystemEvents();
			}
		});
	}
	return native;
}

// Must run on the display thread. state holds the buttons down after the event and button the one
// that changed: a press passes the same mask for both, a move passes 0 as button, a release passes
// 0 as state. Synchronous delivery means Qt has handled the event on return.
void SendMouse(QWindow* native, BPoint where, uint32 state, uint32 button, QEvent::Type type, uint32 modifiers,
	ulong timestamp)
{
	QPointF local(where.x, where.y);
	// The local point keeps its fraction while the global one starts from whole pixels: (10.4,
	// 20.6) is mapped from (10, 21).
	QPointF global = native->mapToGlobal(local.toPoint());
	QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(native, timestamp, local,
		global, QtButtons(state), FirstButton(button), type, QtModifiers(modifiers));
}

// Walks up from the view, converting the point into each parent's coordinates; the step from the
// topmost view gives window coordinates. For a view without a window, *window is null and
// ClickView sends nothing.
BPoint WindowPointOf(BView* view, BPoint where, BWindow** window)
{
	*window = view->Window();
	if (*window == nullptr)
		return where;
	if ((*window)->Lock()) {
		for (BView* v = view; v != nullptr; v = BView::Private::ParentOf(v))
			v->ConvertToParent(&where);
		(*window)->Unlock();
	}
	return where;
}

}

TestApp::TestApp(std::function<BApplication*()> create, const char* signature)
{
	// The final 0 keeps a value already in the environment, so a test can be run on a real
	// display.
	setenv("QT_QPA_PLATFORM", "offscreen", 0);
	// A call made without the lock it needs fails the test (debug and sanitizer builds check).
	if (!BPrivate::lock_check_action_from_environment())
		BPrivate::set_lock_check_action(BPrivate::B_LOCK_CHECK_ABORT);
	auto run = std::make_shared<RunState>();
	sRun = run;
	std::string appSignature = signature != nullptr ? signature : "application/x-vnd.pictavo-test";
	// Captures by value, because the job goes on long after this constructor has returned.
	DisplayThread::Get().Post([run, create, appSignature] {
		BApplication* application = create ? create() : new BApplication(appSignature.c_str());
		{
			std::lock_guard<std::mutex> guard(run->mutex);
			run->application = application;
			if (application != nullptr)
				run->messenger = BMessenger(application);
			run->created = true;
		}
		run->changed.notify_all();
		// An application that failed to initialize is not run, but it still passes through the
		// delete and the finished flag below, so the destructor does not wait in vain.
		if (application != nullptr && application->InitCheck() == B_OK)
			application->Run();
		delete application;
		{
			std::lock_guard<std::mutex> guard(run->mutex);
			run->finished = true;
		}
		run->changed.notify_all();
	});
	std::unique_lock<std::mutex> guard(run->mutex);
	// Waits for creation only, since Run does not return until the application quits.
	run->changed.wait(guard, [&] { return run->created; });
	fApplication = run->application;
	guard.unlock();
	if (fApplication != nullptr && fApplication->InitCheck() != B_OK)
		fApplication = nullptr;
	// The result is not checked: after the default timeout the constructor returns as well.
	WaitForIdle();
}

TestApp::~TestApp()
{
	std::shared_ptr<RunState> run = sRun;
	if (!run)
		return;
	// The application may have quit already (its last window closed): only the messenger may reach it.
	BMessenger application;
	{
		std::lock_guard<std::mutex> guard(run->mutex);
		// Copied under the lock, then used without it, so that the job can take the mutex to
		// report that it has finished.
		application = run->messenger;
	}
	if (fApplication != nullptr)
		application.SendMessage(B_QUIT_REQUESTED);
	std::unique_lock<std::mutex> guard(run->mutex);
	// A timeout is reported but does not fail the test. The job then still occupies the display
	// thread, and a later TestApp's constructor waits behind it.
	if (!run->changed.wait_for(guard, std::chrono::seconds(30), [&] { return run->finished; }))
		fprintf(stderr, "TestApp: the application did not quit within 30 seconds\n");
}

// Posts the call to the display server's thread and blocks until it has run. If no application
// runs or the post is refused, it returns without calling, so callers give their results a
// starting value that means failure: NativeVisible then says false and NativeCursorShape -1.
void TestApp::OnDisplayThread(const std::function<void()>& call)
{
	// Without a running application nobody runs Qt's loop, and the call would wait forever.
	std::shared_ptr<RunState> run = sRun;
	if (!run)
		return;
	{
		std::lock_guard<std::mutex> guard(run->mutex);
		if (run->finished || run->application == nullptr)
			return;
	}
	// These live on the heap, shared with the posted job, because the job may outlast this
	// function when the caller gives up.
	auto done = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
	auto finished = std::make_shared<bool>(false);
	// Set when the caller gave up waiting: the call (and what it refers to) is gone by then.
	auto abandoned = std::make_shared<bool>(false);
	// call is captured by reference and belongs to the caller, so the job must look at abandoned
	// before it touches it.
	bool posted = display_server::Post([&call, done, finished, abandoned] {
		{
			std::lock_guard<std::mutex> guard(done->first);
			if (*abandoned)
				return;
		}
		// Runs without the lock, so the waiting thread can wake every 100 milliseconds and look at
		// the run.
		call();
		{
			std::lock_guard<std::mutex> guard(done->first);
			*finished = true;
		}
		done->second.notify_all();
	});
	if (!posted)
		return;
	std::unique_lock<std::mutex> guard(done->first);
	// Waits in slices rather than for good: a job that the ended loop no longer runs would not
	// signal. The run's mutex is taken inside while done's is held; keep that order wherever both
	// are needed.
	while (!done->second.wait_for(guard, std::chrono::milliseconds(100), [&] { return *finished; })) {
		// The application may have ended meanwhile, and with it Qt's loop.
		std::lock_guard<std::mutex> runGuard(run->mutex);
		if (run->finished) {
			*abandoned = true;
			return;
		}
	}
}

bool TestApp::WaitForIdle(bigtime_t timeout)
{
	// One deadline covers all the rounds; each wait gets what is left of it.
	bigtime_t deadline = system_time() + timeout;
	// Windows post to the display server (presenting) and the display server posts to windows (input,
	// geometry); it is idle when a round of both finds nothing more to do.
	for (int round = 0;; round++) {
		bigtime_t left = deadline - system_time();
		if (left <= 0 || !BLooper::Private::WaitForAllIdle(left))
			return false;
		// Counted on the display thread itself, where this call is the one pending call it knows of.
		bool busy = false;
		// Without a running application this does nothing and busy stays false, so the result then
		// rests on the loopers alone.
		OnDisplayThread([&busy] {
			QWindowSystemInterface::flushWindowSystemEvents();
			busy = display_server::PendingCalls() > 1;
		});
		// Handling Qt's events may have given the loopers new work, so they are looked at again,
		// this time without waiting.
		if (!BLooper::Private::WaitForAllIdle(0))
			busy = true;
		// The first round does not count even when quiet, since its flush may have set something
		// going. At the earliest, round 1 returns true.
		if (!busy && round > 0)
			return true;
	}
	return false;
}

bool TestApp::WaitFor(const std::function<bool()>& condition, bigtime_t timeout)
{
	bigtime_t deadline = system_time() + timeout;
	for (;;) {
		if (condition())
			return true;
		// Tested after the condition, so the condition is checked at least once even with a
		// timeout of 0, and once more after the last wait.
		if (system_time() > deadline)
			return false;
		// Let whatever is on its way arrive before looking again.
		BLooper::Private::WaitForAllIdle(std::min<bigtime_t>(100000, deadline - system_time()));
		// When the loopers are idle already the wait above can return at once; yielding gives
		// other threads a turn between checks.
		std::this_thread::yield();
	}
}

void TestApp::MouseDown(BWindow* window, BPoint where, uint32 buttons, uint32 modifiers)
{
	QWindow* native = NativeShown(window, false);
	if (native == nullptr)
		return;
	// The expression yields the advanced value, so a clock at 1000000 stamps this press 1001000.
	// The 1000 milliseconds keep Qt from joining it to the previous press as a double click.
	ulong time = sClock += 1000;
	OnDisplayThread([&] { SendMouse(native, where, buttons, buttons, QEvent::MouseButtonPress, modifiers, time); });
}

void TestApp::MouseMove(BWindow* window, BPoint where, uint32 buttons, uint32 modifiers)
{
	QWindow* native = NativeShown(window, false);
	if (native == nullptr)
		return;
	// A small step: the move belongs to the gesture in progress.
	ulong time = sClock += 10;
	OnDisplayThread([&] { SendMouse(native, where, buttons, 0, QEvent::MouseMove, modifiers, time); });
}

void TestApp::MouseUp(BWindow* window, BPoint where, uint32 buttons, uint32 modifiers)
{
	QWindow* native = NativeShown(window, false);
	if (native == nullptr)
		return;
	ulong time = sClock += 10;
	// The state is 0, so the release reports no button as still held, whichever ones buttons
	// names.
	OnDisplayThread([&] { SendMouse(native, where, 0, buttons, QEvent::MouseButtonRelease, modifiers, time); });
}

void TestApp::Click(BWindow* window, BPoint where, uint32 buttons, int32 clicks, uint32 modifiers)
{
	// Activates the window first; ClickAsIs then looks up the native window again and sends the
	// clicks.
	if (NativeShown(window, true) != nullptr)
		ClickAsIs(window, where, buttons, clicks, modifiers);
}

void TestApp::ClickAsIs(BWindow* window, BPoint where, uint32 buttons, int32 clicks, uint32 modifiers)
{
	QWindow* native = NativeShown(window, false);
	if (native == nullptr)
		return;
	ulong time = sClock += 1000;
	OnDisplayThread([&] {
		for (int32 i = 0; i < clicks; i++) {
			// Presses are 20 milliseconds apart with a release halfway. Two clicks from time T
			// give T, T+10, T+20 and T+30, close enough for Qt to see a double click.
			SendMouse(native, where, buttons, buttons, QEvent::MouseButtonPress, modifiers, time + i * 20);
			SendMouse(native, where, 0, buttons, QEvent::MouseButtonRelease, modifiers, time + i * 20 + 10);
		}
	});
	// Moves the clock beyond the last stamp: for two clicks to T+40, after the release at T+30.
	// Later events therefore do not run backwards in time.
	sClock += 20 * clicks;
}

void TestApp::ClickView(BView* view, BPoint where, uint32 buttons, int32 clicks, uint32 modifiers)
{
	BWindow* window = nullptr;
	BPoint point = WindowPointOf(view, where, &window);
	if (window != nullptr)
		Click(window, point, buttons, clicks, modifiers);
}

void TestApp::Drag(BWindow* window, BPoint from, BPoint to, uint32 buttons, int32 steps, uint32 modifiers)
{
	QWindow* native = NativeShown(window, true);
	if (native == nullptr)
		return;
	// At least one step guarantees a move that ends at the target before the release.
	if (steps < 1)
		steps = 1;
	ulong time = sClock += 1000;
	OnDisplayThread([&] {
		SendMouse(native, from, buttons, buttons, QEvent::MouseButtonPress, modifiers, time);
		for (int32 i = 1; i <= steps; i++) {
			// Counting from 1 leaves out the start, where the press was, and ends on the target:
			// from x 10 to 60 in 5 steps gives 20, 30, 40, 50 and 60.
			BPoint point(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
			SendMouse(native, point, buttons, 0, QEvent::MouseMove, modifiers, time + i * 10);
		}
		SendMouse(native, to, 0, buttons, QEvent::MouseButtonRelease, modifiers, time + steps * 10 + 10);
	});
	// With 5 steps the release is stamped T+60 and the clock goes on to T+70.
	sClock += steps * 10 + 20;
}

namespace {

// Sends a press and, 5 milliseconds later, its release. Modifiers are given as state on both
// events; no events are sent for the modifier keys themselves. Must run on the display thread.
void SendKey(QWindow* native, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
	ulong time = sClock += 10;
	QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(native, time,
		QEvent::KeyPress, key, modifiers, text);
	QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(native, time + 5,
		QEvent::KeyRelease, key, modifiers, text);
}

// Both cases of a letter share one key: 'c' and 'C' give Key_A + 2, which is Key_C. Other
// characters use their upper-case code, which for ASCII is Qt's key number, so '5' gives Key_5.
int QtKeyOf(QChar character)
{
	if (character.unicode() >= 'a' && character.unicode() <= 'z')
		return Qt::Key_A + (character.unicode() - 'a');
	if (character.unicode() >= 'A' && character.unicode() <= 'Z')
		return Qt::Key_A + (character.unicode() - 'A');
	return character.toUpper().unicode();
}

}

void TestApp::Type(BWindow* window, const char* text)
{
	QWindow* native = NativeShown(window, true);
	if (native == nullptr || text == nullptr)
		return;
	QString string = QString::fromUtf8(text);
	OnDisplayThread([&] {
		for (QChar character : string) {
			// Shift accompanies upper-case letters only; a character such as '!' goes without it
			// and is told by its text.
			Qt::KeyboardModifiers modifiers = character.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
			SendKey(native, QtKeyOf(character), modifiers, QString(character));
		}
	});
}

void TestApp::Key(BWindow* window, uint32 key, uint32 modifiers, int32 functionKey)
{
	QWindow* native = NativeShown(window, true);
	if (native == nullptr)
		return;
	int qtKey = 0;
	QString text;
	// Enter, Escape, Backspace and Tab carry their control character as text, as a real key press
	// does. Navigation and function keys leave it empty.
	switch (key) {
		case B_ENTER: qtKey = Qt::Key_Return; text = "\r"; break;
		case B_ESCAPE: qtKey = Qt::Key_Escape; text = "\x1b"; break;
		case B_BACKSPACE: qtKey = Qt::Key_Backspace; text = "\b"; break;
		case B_TAB: qtKey = Qt::Key_Tab; text = "\t"; break;
		case B_DELETE: qtKey = Qt::Key_Delete; break;
		case B_INSERT: qtKey = Qt::Key_Insert; break;
		case B_HOME: qtKey = Qt::Key_Home; break;
		case B_END: qtKey = Qt::Key_End; break;
		case B_PAGE_UP: qtKey = Qt::Key_PageUp; break;
		case B_PAGE_DOWN: qtKey = Qt::Key_PageDown; break;
		case B_LEFT_ARROW: qtKey = Qt::Key_Left; break;
		case B_RIGHT_ARROW: qtKey = Qt::Key_Right; break;
		case B_UP_ARROW: qtKey = Qt::Key_Up; break;
		case B_DOWN_ARROW: qtKey = Qt::Key_Down; break;
		case B_FUNCTION_KEY:
			// Relies on consecutive numbers on both sides: B_F1_KEY + 4 becomes F5. A functionKey
			// outside F1 to F12 falls back to F1.
			qtKey = functionKey >= B_F1_KEY && functionKey <= B_F12_KEY ? Qt::Key_F1 + (functionKey - B_F1_KEY)
																	 : Qt::Key_F1;
			break;
		default: {
			QChar character(static_cast<char16_t>(key));
			qtKey = QtKeyOf(character);
			// With the command key held the text stays empty, so the press is a shortcut and not
			// typing. Otherwise Shift raises the character: 'a' arrives as "A" under the same key.
			if (!(modifiers & B_COMMAND_KEY))
				text = (modifiers & B_SHIFT_KEY) ? QString(character.toUpper()) : QString(character);
			break;
		}
	}
	Qt::KeyboardModifiers qtModifiers = QtModifiers(modifiers);
	OnDisplayThread([&] { SendKey(native, qtKey, qtModifiers, text); });
}

void TestApp::Wheel(BWindow* window, BPoint where, float dy, float dx)
{
	QWindow* native = NativeShown(window, false);
	if (native == nullptr)
		return;
	ulong time = sClock += 10;
	OnDisplayThread([&] {
		QPointF local(where.x, where.y);
		// Qt counts 120 units per notch and takes turning away from the user as positive, hence
		// the minus signs: dy 1 becomes -120 and dy 0.5 becomes -60.
		QWindowSystemInterface::handleWheelEvent(native, time, local,
			native->mapToGlobal(local.toPoint()), QPoint(),
			QPoint(static_cast<int>(-dx * 120), static_cast<int>(-dy * 120)));
		// Unlike the mouse and key events, this one is not sent with synchronous delivery, so the
		// flush makes sure it is handled before the call returns.
		QWindowSystemInterface::flushWindowSystemEvents();
	});
}

void TestApp::CloseBox(BWindow* window)
{
	QWindow* native = NativeShown(window, false);
	if (native == nullptr)
		return;
	// Goes through Qt's close event, the path a real close box takes, instead of quitting the
	// window directly.
	OnDisplayThread([&] { QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(native); });
}

void TestApp::DropFiles(BWindow* window, BPoint where, const char* const* paths, int32 count)
{
	QWindow* native = NativeShown(window, false);
	if (native == nullptr)
		return;
	OnDisplayThread([&] {
		// Can live on the stack because OnDisplayThread waits until the drag and the drop below
		// have both been handled.
		QMimeData data;
		QList<QUrl> urls;
		for (int32 i = 0; i < count; i++)
			urls << QUrl::fromLocalFile(QString::fromUtf8(paths[i]));
		data.setUrls(urls);
		QPoint point(static_cast<int>(where.x), static_cast<int>(where.y));
		// The drag comes first, with the button held, so the window sees the files arrive over the
		// point; the drop then reports the button released.
		QWindowSystemInterface::handleDrag(native, &data, point, Qt::CopyAction, Qt::LeftButton, Qt::NoModifier);
		QWindowSystemInterface::handleDrop(native, &data, point, Qt::CopyAction, Qt::NoButton, Qt::NoModifier);
	});
}

std::unique_ptr<BBitmap> TestApp::Capture(BWindow* window)
{
	WindowLinkRef link = LinkOf(window);
	if (!link)
		return nullptr;
	QImage front;
	{
		std::lock_guard<std::mutex> guard(link->mutex);
		// A deep copy made under the link's lock, so that the slower conversion below can run
		// without holding up whoever draws the next front image.
		front = link->front.copy();
	}
	if (front.isNull())
		return nullptr;
	front = front.convertToFormat(QImage::Format_RGB32);
	// A BRect includes its right and bottom edges, so an image 100 pixels wide needs a right edge
	// of 99.
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, front.width() - 1, front.height() - 1), B_RGBA32);
	for (int y = 0; y < front.height(); y++) {
		// Copied row by row, as the bitmap's row length may differ from the image's.
		uint8* row = static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
		memcpy(row, front.constScanLine(y), front.width() * 4);
		// Sets the fourth byte of each pixel, the alpha, so the bitmap is opaque throughout.
		for (int x = 0; x < front.width(); x++)
			row[x * 4 + 3] = 255;
	}
	return bitmap;
}

double TestApp::CaptureScale(BWindow* window)
{
	WindowLinkRef link = LinkOf(window);
	if (!link)
		return 1.0;
	// Taken apart from Capture's copy, so the scale matches that bitmap only if the window has not
	// presented at another scale in between.
	std::lock_guard<std::mutex> guard(link->mutex);
	return link->frontScale;
}

rgb_color TestApp::PixelAt(const BBitmap* bitmap, int32 x, int32 y)
{
	// The answer for a missing bitmap, another color space or a point outside. Its alpha of 0
	// tells it from the opaque black of a captured pixel.
	rgb_color color = {0, 0, 0, 0};
	if (bitmap == nullptr || x < 0 || y < 0 || x > bitmap->Bounds().IntegerWidth()
		|| y > bitmap->Bounds().IntegerHeight() || bitmap->ColorSpace() != B_RGBA32)
		return color;
	// Four bytes per pixel, stored blue, green, red, alpha. With 400 bytes per row, pixel (3, 2)
	// starts at 2 * 400 + 3 * 4 = 812.
	const uint8* p = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + x * 4;
	return make_color(p[2], p[1], p[0], p[3]);
}

int32 TestApp::CountPixels(const BBitmap* bitmap, BRect frame, const std::function<bool(rgb_color)>& match)
{
	if (bitmap == nullptr || !frame.IsValid())
		return 0;
	frame = frame & bitmap->Bounds();
	int32 count = 0;
	// Rounds inwards, so a fractional frame counts just the pixels whose coordinates lie inside
	// it: 1.5 to 4.5 covers 2, 3 and 4.
	for (int32 y = static_cast<int32>(ceilf(frame.top)); y <= static_cast<int32>(floorf(frame.bottom)); y++) {
		for (int32 x = static_cast<int32>(ceilf(frame.left)); x <= static_cast<int32>(floorf(frame.right)); x++) {
			if (match(PixelAt(bitmap, x, y)))
				count++;
		}
	}
	return count;
}

bool TestApp::SavePng(const BBitmap* bitmap, const char* path)
{
	if (bitmap == nullptr || path == nullptr || bitmap->ColorSpace() != B_RGBA32)
		return false;
	// Wraps the bitmap's memory without copying it, so the bitmap must stay alive and unchanged
	// until save returns. IntegerWidth is the last column's index, hence the + 1.
	QImage image(static_cast<const uchar*>(bitmap->Bits()), bitmap->Bounds().IntegerWidth() + 1,
		bitmap->Bounds().IntegerHeight() + 1, bitmap->BytesPerRow(), QImage::Format_ARGB32);
	return image.save(QString::fromUtf8(path), "PNG");
}

bool TestApp::NativeVisible(BWindow* window)
{
	// Looks once and does not wait, unlike NativeShown; a window still on its way to the screen
	// gives false.
	WindowLinkRef link = LinkOf(window);
	bool visible = false;
	OnDisplayThread([&] {
		QWindow* native = display_server::NativeOf(link);
		visible = native != nullptr && native->isVisible();
	});
	return visible;
}

bool TestApp::NativeActive(BWindow* window)
{
	WindowLinkRef link = LinkOf(window);
	bool active = false;
	OnDisplayThread([&] {
		QWindow* native = display_server::NativeOf(link);
		active = native != nullptr && native->isActive();
	});
	return active;
}

rgb_color TestApp::ScreenPixelAt(BPoint screenWhere)
{
	rgb_color color = {0, 0, 0, 0};
	OnDisplayThread([&] {
		QScreen* screen = QGuiApplication::primaryScreen();
		if (screen == nullptr)
			return;
		// Grabs a single pixel from the whole screen, window id 0, with the coordinates cut to
		// whole numbers.
		QImage grabbed = screen->grabWindow(0, static_cast<int>(screenWhere.x), static_cast<int>(screenWhere.y), 1, 1)
			.toImage();
		if (grabbed.isNull())
			return;
		QRgb pixel = grabbed.pixel(0, 0);
		// The alpha of 255 marks a pixel that was read; where reading fails the color keeps its
		// alpha of 0.
		color = make_color(qRed(pixel), qGreen(pixel), qBlue(pixel), 255);
	});
	return color;
}

std::unique_ptr<BBitmap> TestApp::CaptureScreen(BRect screenFrame)
{
	QImage grabbed;
	OnDisplayThread([&] {
		QScreen* screen = QGuiApplication::primaryScreen();
		if (screen == nullptr)
			return;
		// The frame includes its edges: left 10 and right 19 give a width of 9 + 1 = 10.
		grabbed = screen->grabWindow(0, static_cast<int>(screenFrame.left), static_cast<int>(screenFrame.top),
			screenFrame.IntegerWidth() + 1, screenFrame.IntegerHeight() + 1).toImage();
	});
	if (grabbed.isNull())
		return nullptr;
	grabbed = grabbed.convertToFormat(QImage::Format_RGB32);
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, grabbed.width() - 1, grabbed.height() - 1), B_RGBA32);
	for (int y = 0; y < grabbed.height(); y++) {
		uint8* row = static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
		memcpy(row, grabbed.constScanLine(y), grabbed.width() * 4);
		for (int x = 0; x < grabbed.width(); x++)
			row[x * 4 + 3] = 255;
	}
	return bitmap;
}

int32 TestApp::NativeCursorShape(BWindow* window)
{
	WindowLinkRef link = LinkOf(window);
	// Stays -1 when there is no native window to ask.
	int32 shape = -1;
	OnDisplayThread([&] {
		QWindow* native = display_server::NativeOf(link);
		if (native != nullptr)
			shape = static_cast<int32>(native->cursor().shape());
	});
	return shape;
}

void TestApp::SetScreenFrame(BRect frame)
{
	display_state::OverrideScreenFrame(frame);
}

namespace {

// Guards the list between the threads that draw controls and the test's thread that collects the
// labels.
std::mutex sCutLabelsLock;
std::vector<std::pair<std::string, float>> sCutLabels;

void RecordCutLabel(const char* text, float width)
{
	std::lock_guard<std::mutex> guard(sCutLabelsLock);
	// Builds a std::string from the text, so the caller's pointer need not outlive this call.
	sCutLabels.emplace_back(text, width);
}

}

std::vector<std::pair<std::string, float>> TestApp::TakeCutLabels()
{
	// Set again on each call, which changes nothing after the first.
	control_look::SetTruncationObserver(RecordCutLabel);
	std::lock_guard<std::mutex> guard(sCutLabelsLock);
	std::vector<std::pair<std::string, float>> taken;
	// Hands over the labels and leaves an empty list in one step under the lock, so a label
	// recorded meanwhile lands in this result or the next, not in both.
	taken.swap(sCutLabels);
	return taken;
}
