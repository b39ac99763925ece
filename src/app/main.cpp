#include "ptvApplication.h"

#include <Roster.h>

// What the program's resources declare: one Pictavo per user; a second start hands its folder over.
const uint32 be_app_flags = B_SINGLE_LAUNCH;

int main(int argc, char** argv)
{
	ptvApplication* application = new ptvApplication();
	application->Run();
	delete application;
	return 0;
}
