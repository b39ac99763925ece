// Kit-private seam: services of other kit parts that live while the application runs (the mail kit's
// delivery). BApplication::Run starts every registered service once its looper runs and stops them, in
// reverse order, after the application has quit, so that no service thread outlives the application.
#ifndef _APP_APPLICATION_SERVICES_H
#define _APP_APPLICATION_SERVICES_H

typedef void (*application_service_hook)();

// Called by a part's static initialiser.
void register_application_service(application_service_hook start, application_service_hook stop);
void start_application_services();
void stop_application_services();

#endif
