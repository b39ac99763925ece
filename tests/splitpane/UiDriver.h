// The splitter's tests share the list tests' driver helpers.
#include "../columnlistview/UiDriver.h"
