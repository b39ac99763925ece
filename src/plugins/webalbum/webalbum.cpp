// The plug-in file's factory.
#include "ptvHTMLGentPlugin.h"

extern "C" ptvPlugin*
ReturnPlugin(uint32 value)
{
	return new ptvHTMLGentPlugin(value);
}
