// Add-ons: shared objects loaded at run time (dlopen), and their symbols.
#ifndef _IMAGE_H
#define _IMAGE_H

#include <SupportDefs.h>

#define B_SYMBOL_TYPE_DATA 0x1
#define B_SYMBOL_TYPE_TEXT 0x2
#define B_SYMBOL_TYPE_ANY 0x5

// Returns a positive image id, or a negative error (not an add-on, a library it needs is missing).
image_id load_add_on(const char* path);
status_t unload_add_on(image_id image);
status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** symbolLocation);

#endif
