#include <DisplayHost.h>

#include <Application.h>

#include <atomic>

namespace {

std::atomic<display_host_factory> sFactory{nullptr};

}

// Defined in Application.cpp: the host that the running application created.
DisplayHost* application_display_host();

void set_display_host_factory(display_host_factory factory)
{
	sFactory = factory;
}

display_host_factory registered_display_host_factory()
{
	return sFactory;
}

DisplayHost* current_display_host()
{
	return application_display_host();
}
