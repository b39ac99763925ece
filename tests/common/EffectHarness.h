// An effect add-on as the host runs it: loaded from its file, with ProcessImage on a thread of its own while
// the test drives the effect's dialog.
#ifndef EFFECT_HARNESS_H
#define EFFECT_HARNESS_H

#include <Application.h>
#include <Bitmap.h>
#include <Messenger.h>
#include <Window.h>
#include <image.h>

#include <ptvPlugin.h>

#include "TestApp.h"

#include <atomic>
#include <string>
#include <thread>

namespace effect_test {

struct LoadedPlugin {
	explicit LoadedPlugin(const std::string& path)
	{
		image = load_add_on(path.c_str());
		void* symbol = nullptr;
		if (image >= 0 && get_image_symbol(image, "ReturnPlugin", B_SYMBOL_TYPE_TEXT, &symbol) == B_OK)
			plugin = reinterpret_cast<ptvReturnPluginFunc>(symbol)(1);
	}
	~LoadedPlugin()
	{
		delete plugin;
		if (image >= 0)
			unload_add_on(image);
	}
	image_id image = -1;
	ptvPlugin* plugin = nullptr;
};

// Runs ProcessImage on a thread of its own, as the effect runner does.
class EffectRun {
public:
	EffectRun(ptvPlugin* plugin, BBitmap* in)
		: fThread([this, plugin, in] {
			  fResult = plugin->ProcessImage(in, &fOut);
			  fDone = true;
		  })
	{
	}
	// A test that failed half-way leaves a window open: close them all, so that the failure is reported
	// instead of waiting for ever.
	~EffectRun()
	{
		if (!fDone && be_app != nullptr) {
			for (int32 i = 0; i < be_app->CountWindows(); i++)
				BMessenger(be_app->WindowAt(i)).SendMessage(B_QUIT_REQUESTED);
			TestApp::WaitFor([this] { return fDone.load(); });
		}
		if (fDone && fThread.joinable())
			fThread.join();
		else if (fThread.joinable())
			fThread.detach();
		delete fOut;
	}
	bool Finish()
	{
		bool finished = TestApp::WaitFor([this] { return fDone.load(); });
		if (finished && fThread.joinable())
			fThread.join();
		return finished;
	}
	status_t Result() const { return fResult; }
	BBitmap* Out() const { return fOut; }

private:
	BBitmap* fOut = nullptr;
	status_t fResult = 1;
	std::atomic<bool> fDone{false};
	std::thread fThread;
};

}	// namespace effect_test

#endif
