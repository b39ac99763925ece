/*
 * Answers scripting requests for the desktop window on one looper and sets the background on a
 * second one. A refresh request, sent to the looper or to its pose view, is passed on to the
 * Applier, whose thread reads the record from the desktop folder's attribute and calls
 * apply_desktop_background. The two loopers share no data and communicate by messages, so a slow
 * desktop program holds up only the Applier. A static object registers the starter function under
 * the signature.
 */
#include <tracker/private/TrackerStandIn.h>

#include <app/private/LocalApplications.h>
#include <tracker/private/DesktopBackground.h>

#include <AppDefs.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Handler.h>
#include <Message.h>
#include <MessageQueue.h>
#include <Messenger.h>
#include <Node.h>
#include <Path.h>
#include <fs_attr.h>

#include <string.h>

#include <memory>

namespace BPrivate {

namespace {

const uint32 kRefreshBackground = 'Tbgr';
const char* const kBackgroundAttribute = "be:bgndimginfo";
// A background record is a few hundred bytes; anything much larger is not one.
const off_t kMaxRecordSize = 64 * 1024;

BLooper* StartTracker()
{
	TrackerStandIn* tracker = new TrackerStandIn;
	tracker->Run();
	return tracker;
}

// The constructor of the static object does the registration while the program's static objects
// are being set up, so no explicit call is needed.
struct RegisterTracker {
	RegisterTracker() { register_local_application_starter(B_TRACKER_SIGNATURE, StartTracker); }
} sRegisterTracker;

void NotUnderstood(BMessage* request, status_t error, const char* why)
{
	BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
	reply.AddInt32("error", error);
	reply.AddString("message", why);
	request->SendReply(&reply);
}

}

// Sets the background from the record, one request after the other; requests that queued up while one
// ran are served by one more run, which reads the newest record anyway.
class TrackerStandIn::Applier : public BLooper {
public:
	Applier() : BLooper("Tracker background") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kRefreshBackground) {
			BLooper::MessageReceived(message);
			return;
		}
		// The message being handled has already left the queue, so this finds only later requests.
		// They are dropped before the record is read: a request that arrives after this loop stays
		// queued and causes another run, so no change to the record is missed.
		while (BMessage* queued = MessageQueue()->FindMessage(kRefreshBackground, 0)) {
			MessageQueue()->RemoveMessage(queued);
			delete queued;
		}
		TrackerStandIn::ApplyDesktopBackground();
	}
};

// The desktop window's pose view: what a messenger from "Poses" reaches.
class TrackerStandIn::PoseView : public BHandler {
public:
	explicit PoseView(BLooper* applier) : BHandler("Poses"), fApplier(applier) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kRefreshBackground)
			fApplier.SendMessage(kRefreshBackground);
		else
			BHandler::MessageReceived(message);
	}

private:
	// A messenger instead of the looper's pointer: sending needs no lock on the Applier, and the
	// handler returns without waiting for the background.
	BMessenger fApplier;
};

TrackerStandIn::TrackerStandIn() : BLooper("Tracker"), fDesktopPoses(NULL), fApplier(new Applier)
{
	// Started before the pose view exists, so a request forwarded by it meets a running looper.
	fApplier->Run();
	fDesktopPoses = new PoseView(fApplier);
	// The pose view has to belong to this looper before _AnswerScripting can give out a messenger
	// that targets it.
	AddHandler(fDesktopPoses);
}

TrackerStandIn::~TrackerStandIn()
{
	// Taken off the looper before it is deleted, so that the looper is not left with a dangling
	// handler.
	RemoveHandler(fDesktopPoses);
	delete fDesktopPoses;
	// Waits for a background being set to be done: the desktop's programs have a time limit.
	fApplier->Lock();
	// Quit has to be called with the looper locked, and it deletes the looper itself; a delete
	// here would free it twice.
	fApplier->Quit();
}

void TrackerStandIn::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_GET_PROPERTY:
			_AnswerScripting(message);
			break;
		case kRefreshBackground:
			BMessenger(fApplier).SendMessage(kRefreshBackground);
			break;
		default:
			BLooper::MessageReceived(message);
			break;
	}
}

void TrackerStandIn::_AnswerScripting(BMessage* message)
{
	// The specifiers come innermost first: "Window" index, then "Poses", then perhaps "Path".
	int32 index = 0;
	BMessage specifier;
	int32 form = 0;
	const char* property = NULL;
	if (message->GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK || property == NULL
		|| strcmp(property, "Window") != 0 || form != B_INDEX_SPECIFIER) {
		NotUnderstood(message, B_BAD_SCRIPT_SYNTAX, "Only the desktop window's poses can be asked for.");
		return;
	}
	// A specifier without an index yields -1 and is answered like any other window that does not
	// exist.
	int32 window = specifier.GetInt32("index", -1);
	if (window != 0) {
		NotUnderstood(message, B_BAD_INDEX, "No such window.");
		return;
	}
	// The order of the chain counts: only after "Window" is popped does the current specifier
	// become the next one.
	if (message->PopSpecifier() != B_OK
		|| message->GetCurrentSpecifier(&index, &specifier, &form, &property) != B_OK || property == NULL
		|| strcmp(property, "Poses") != 0) {
		NotUnderstood(message, B_BAD_SCRIPT_SYNTAX, "Only the desktop window's poses can be asked for.");
		return;
	}
	// When no specifier is left after "Poses", one of these calls fails, and the request is taken
	// as asking for the poses themselves.
	bool path = message->PopSpecifier() == B_OK
		&& message->GetCurrentSpecifier(&index, &specifier, &form, &property) == B_OK;
	BMessage reply(B_REPLY);
	if (!path) {
		reply.AddMessenger("result", BMessenger(fDesktopPoses, this));
	} else if (property != NULL && strcmp(property, "Path") == 0) {
		BPath desktop;
		entry_ref ref;
		if (find_directory(B_DESKTOP_DIRECTORY, &desktop) != B_OK
			|| get_ref_for_path(desktop.Path(), &ref) != B_OK) {
			NotUnderstood(message, B_ENTRY_NOT_FOUND, "The desktop folder does not exist.");
			return;
		}
		reply.AddRef("result", &ref);
	} else {
		NotUnderstood(message, B_BAD_SCRIPT_SYNTAX, "Poses have no such property.");
		return;
	}
	reply.AddInt32("error", B_OK);
	message->SendReply(&reply);
}

// Works on the caller's thread and blocks while the desktop's programs run, which is why the
// Applier calls it and the scripting looper does not.
status_t TrackerStandIn::ApplyDesktopBackground()
{
	BPath desktop;
	if (find_directory(B_DESKTOP_DIRECTORY, &desktop) != B_OK)
		return B_ENTRY_NOT_FOUND;
	BNode node(desktop.Path());
	attr_info info;
	status_t status = node.InitCheck();
	if (status == B_OK)
		status = node.GetAttrInfo(kBackgroundAttribute, &info);
	if (status != B_OK)
		return status;
	// Checked before the allocation, because the size comes from the file system and would
	// otherwise decide how much memory is requested.
	if (info.size <= 0 || info.size > kMaxRecordSize)
		return B_BAD_DATA;
	std::unique_ptr<char[]> data(new char[info.size]);
	ssize_t read = node.ReadAttr(kBackgroundAttribute, info.type, 0, data.get(), static_cast<size_t>(info.size));
	// A negative count is itself the error code and is passed on; an empty read has none, so it is
	// reported as bad data.
	if (read <= 0)
		return read < 0 ? static_cast<status_t>(read) : B_BAD_DATA;
	BMessage record;
	status = record.Unflatten(data.get(), static_cast<size_t>(read));
	if (status != B_OK)
		return status;
	const char* image = NULL;
	// The string belongs to record, which therefore has to live until apply_desktop_background has
	// returned.
	if (record.FindString("be:bgndimginfopath", &image) != B_OK || image == NULL || image[0] != '/')
		return B_BAD_DATA;
	int32 mode = B_BACKGROUND_SCALED_TO_FIT;
	record.FindInt32("be:bgndimginfomode", &mode);
	return apply_desktop_background(image, mode);
}

}
