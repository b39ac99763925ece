// Kit-private: the seam between the application kit and the display server of the interface kit.
//
// The interface kit registers a factory when the kit library loads. BApplication's constructor (on the main
// thread) creates the host; BApplication::Run() runs the application looper on its own thread and calls
// DisplayHost::Run() on the main thread, which returns after Quit() (called from any thread once the
// application has quit). Without a registered factory Run() just waits for the application looper.
#ifndef _KIT_DISPLAY_HOST_H
#define _KIT_DISPLAY_HOST_H

class DisplayHost {
public:
	virtual ~DisplayHost() {}
	virtual void Run() = 0;
	virtual void Quit() = 0;
};

typedef DisplayHost* (*display_host_factory)();

void set_display_host_factory(display_host_factory factory);
// The factory registered last (NULL when none); tests save and restore it around their own.
display_host_factory registered_display_host_factory();
// The host of the running application, or NULL (no interface kit, or no BApplication yet).
DisplayHost* current_display_host();

#endif
