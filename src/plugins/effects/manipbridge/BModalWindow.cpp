/*
 * Enters each window in the set of open windows on construction and removes it on destruction.
 */
#include "BModalWindow.h"

#include "ptvIMOpenWindows.h"

BModalWindow::BModalWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	uint32 workspace)
	: BWindow(frame, title, look, feel, flags, workspace)
{
	IMWindows_Add(this);
}

BModalWindow::~BModalWindow()
{
	IMWindows_Remove(this);
}
