// The application object: a looper of its own, the target of refs, quit requests and node-monitor
// notifications, and the owner of the process's windows.
//
// Run() starts the application's looper on its own thread and hosts the display server (the interface kit's
// event loop) on the calling thread, which must be the main thread. It returns when the application has quit.
#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <Looper.h>
#include <Messenger.h>
#include <Rect.h>

class BWindow;
struct app_info;

class BApplication : public BLooper {
public:
	BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	virtual ~BApplication();

	status_t InitCheck() const;

	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();

	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void AppActivated(bool active);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();
	virtual void Pulse();

	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	void SetPulseRate(bigtime_t rate);
	status_t GetAppInfo(app_info* info) const;
	const char* Signature() const;

	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;
	bool IsLaunching() const;

	void ShowCursor();
	void HideCursor();
	void ObscureCursor();
	bool IsCursorHidden() const;

public:
	class Private;

private:
	friend class Private;
	struct AppData;
	AppData* fAppData;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;

#endif
