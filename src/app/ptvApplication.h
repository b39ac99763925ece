// The program's application object: first created and last destroyed. It owns the settings store (one
// message of named, single-valued fields, read at start, completed with defaults, written at quit and on
// "Save Settings") and the language table, and it receives the refs and node-monitor notifications meant for
// the main window.
//
// Its handlers run on the application's looper thread. The settings accessors are called from the application
// thread, the main window's thread and the preferences window's thread; settingsLock keeps one message change
// from meeting another. Nothing orders the calls of different threads.
#ifndef PTV_APPLICATION_H
#define PTV_APPLICATION_H

#include <Application.h>
#include <Messenger.h>
#include <Point.h>
#include <SupportDefs.h>

#include "ColorPacking.h"

#include <atomic>
#include <mutex>

class BMessage;
class ptvWindow;

#define PTV_APP_SIGNATURE "application/x-wnd.Pictavo"

class ptvApplication : public BApplication {
public:
	// Without createMainWindow only the settings and the language table are made (for tests of the store).
	explicit ptvApplication(bool createMainWindow = true);
	virtual ~ptvApplication();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
	virtual void ReadyToRun();
	virtual void RefsReceived(BMessage* message);

	// Getters return B_OK, or the lookup error (B_NAME_NOT_FOUND, B_BAD_TYPE) leaving *value untouched.
	status_t GetSettingInt(const char* name, int* value);
	status_t GetSettingBool(const char* name, bool* value);
	status_t GetSettingFloat(const char* name, float* value);
	// The string stays owned by the store and valid until that key is set again.
	status_t GetSettingString(const char* name, char** value);
	status_t GetSettingString(const char* name, const char** value);
	status_t GetSettingPoint(const char* name, BPoint* value);

	// Setters store the value, turning a field of another type into one of this type; failures stay silent.
	void SetSettingInt(const char* name, int value);
	void SetSettingBool(const char* name, bool value);
	void SetSettingFloat(const char* name, float value);
	void SetSettingString(const char* name, const char* value);
	void SetSettingPoint(const char* name, BPoint value);

	// Adds every missing key with its default and brings the settings version up to date.
	void BuildDefaultSettings();
	// Writes the settings file; a failure leaves the previous file as it was and is not reported.
	void SaveSettings();

	// On the main window's thread, with it locked: what RefsReceived and node-monitor notifications hand
	// to the window. Opens the first reference; classifies a notification and calls the window's update.
	static void OpenRefs(ptvWindow* window, BMessage* message);
	static void ClassifyNodeMonitor(ptvWindow* window, BMessage* message);

	// Written once, by the application thread, when quitting starts; read by other threads without a lock
	// (atomic, so that such a read is well defined; it reads and assigns like a plain bool).
	std::atomic<bool> quitting;

private:
	// Hands a node-monitor notification to the main window, which classifies it on its own thread.
	void NodeMonitorReceived(BMessage* message);

	// Guards settings, held only inside the accessors (never while calling out).
	std::mutex settingsLock;
	BMessage* settings;
	// Not owned: the window deletes itself when it quits.
	ptvWindow* mainWindow;
	BMessenger mainWindowMessenger;
};

#endif
