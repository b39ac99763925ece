// Basic types of the translation kit: translator ids, and the records that describe a translator's formats
// and what it found in a stream.
#ifndef _TRANSLATION_DEFS_H
#define _TRANSLATION_DEFS_H

#include <SupportDefs.h>

typedef uint32 translator_id;

#ifndef B_MIME_TYPE_LENGTH
#define B_MIME_TYPE_LENGTH 241
#endif

#define B_TRANSLATION_CURRENT_VERSION 0x00000200
#define B_TRANSLATION_MIN_VERSION 0x00000161

// One format a translator reads or writes. Quality and capability are 0 to 1: how well the format holds the
// group's data, and how well this translator handles the format.
struct translation_format {
	uint32 type;
	uint32 group;
	float quality;
	float capability;
	char MIME[251];
	char name[251];
};

// What a translator found in a stream (Identify), or which translator and format to use (Translate).
struct translator_info {
	uint32 type;
	translator_id translator;
	uint32 group;
	float quality;
	float capability;
	char name[251];
	char MIME[251];
};

#endif
