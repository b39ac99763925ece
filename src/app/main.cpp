#include "ptvApplication.h"

int main(int argc, char** argv)
{
	ptvApplication* application = new ptvApplication();
	application->Run();
	delete application;
	return 0;
}
