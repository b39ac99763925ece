// Kit-private: the stand-in for the platform's file manager, answering for "application/x-vnd.Be-TRAK".
// It has one window, the desktop: scripting asks for the "Poses" of "Window" 0 (a messenger to the desktop's
// pose view) and their "Path" (the XDG desktop folder); any other window index is B_BAD_INDEX. A 'Tbgr'
// sent to the pose view reads the desktop folder's "be:bgndimginfo" record and puts its image, with its
// placement, on the running desktop (DesktopBackground.h).
//
// It is started on the first lookup of its signature (LocalApplications.h) and answers on its own looper
// thread. Setting a background runs the desktop's programs on a second looper, so that scripting requests
// are answered at once even while a slow desktop takes its time.
#ifndef _KIT_TRACKER_STAND_IN_H
#define _KIT_TRACKER_STAND_IN_H

#include <Looper.h>

#define B_TRACKER_SIGNATURE "application/x-vnd.Be-TRAK"

namespace BPrivate {

class TrackerStandIn : public BLooper {
public:
	TrackerStandIn();
	virtual ~TrackerStandIn();

	virtual void MessageReceived(BMessage* message);

	// Reads the desktop folder's background record and applies it: B_OK when the desktop took it.
	static status_t ApplyDesktopBackground();

private:
	class PoseView;
	class Applier;

	void _AnswerScripting(BMessage* message);

	PoseView* fDesktopPoses;
	// Owned: quit and so deleted by the destructor.
	Applier* fApplier;
};

}

#endif
