// The controls of one manipulator's settings: a slider for each range, a pop-up menu for each choice, one
// under the other. Every move of a control is kept in the library's settings at once, so the next
// Image_Manipulate without settings works with it. The controls report to the view itself, whatever window
// it is put into. Lives on its window's thread.
#ifndef IMAGE_MANIP_CONFIGURATION_VIEW_H
#define IMAGE_MANIP_CONFIGURATION_VIEW_H

#include <View.h>

struct Manipulator;
class BControl;
class BMenuField;

class ConfigurationView : public BView {
public:
	explicit ConfigurationView(const Manipulator* manipulator);
	virtual ~ConfigurationView();

	virtual void AttachedToWindow();
	virtual void MessageReceived(BMessage* message);

private:
	void ShowValue(int32 parameter, int32 value);

	const Manipulator* fManipulator;
	BControl* fSliders[2];
	BMenuField* fMenus[2];
};

#endif
