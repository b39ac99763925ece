#include <PopUpMenu.h>

#include <Application.h>
#include <Looper.h>
#include <MenuItem.h>

#include "controls/MenuSession.h"

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked, menu_layout layout)
	: BMenu(name, layout), fAutoDestruct(false)
{
	SetRadioMode(radioMode);
	if (labelFromMarked)
		SetLabelFromMarked(true);
}

BPopUpMenu::~BPopUpMenu()
{
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
	return _Go(where, deliversMessage, async);
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen, bool async)
{
	// The menu stays open after a click in any case, so clickToOpen asks for nothing more.
	return _Go(where, deliversMessage, async);
}

BMenuItem* BPopUpMenu::_Go(BPoint where, bool deliversMessage, bool async)
{
	if (_Session())
		return NULL;
	fWhere = where;
	// Items without a target of their own report to the looper that opened the menu.
	BLooper* caller = BLooper::LooperForThread(find_thread(NULL));
	fFallbackTarget = caller != NULL ? BMessenger(caller) : BMessenger(be_app);
	auto session = std::make_shared<MenuSession>(this, !async, deliversMessage);
	if (async)
		session->SetAutoDelete(fAutoDestruct);
	if (session->Open(where) != B_OK)
		return NULL;
	if (async)
		return NULL;
	return session->Wait();
}

void BPopUpMenu::SetAsyncAutoDestruct(bool state)
{
	fAutoDestruct = state;
}

bool BPopUpMenu::AsyncAutoDestruct() const
{
	return fAutoDestruct;
}

BPoint BPopUpMenu::ScreenLocation()
{
	if (Superitem() != NULL)
		return BMenu::ScreenLocation();
	return fWhere;
}
