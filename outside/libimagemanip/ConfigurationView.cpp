/*
 * Builds one control per setting of a manipulator and writes each change straight into the kept
 * settings. The constructor starts the controls from Settings_Get, and AttachedToWindow points
 * them at this view. From then on a move arrives in MessageReceived, which passes the value to
 * Settings_Set and shows what was kept through ShowValue. Slot i of fSliders or fMenus belongs to
 * parameter i; the other array's slot stays NULL, and that tells the two kinds apart.
 */
#include "ConfigurationView.h"

#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <Slider.h>

#include "ManipSettings.h"
#include "Manipulators.h"

#include <stdio.h>

namespace {

const uint32 kValueChanged = 'imVC';
const float kWidth = 300;
const float kRowHeight = 55;
const float kMargin = 10;

}

// BRect edges are inclusive, hence the - 1: one parameter gives 2 * 10 + 55 = 75 pixels of height,
// from 0 to 74.
ConfigurationView::ConfigurationView(const Manipulator* manipulator)
	: BView(BRect(0, 0, kWidth - 1, 2 * kMargin + manipulator->parameterCount * kRowHeight - 1), "Configuration",
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	  fManipulator(manipulator), fSliders{NULL, NULL}, fMenus{NULL, NULL}
{
	SetViewColor(216, 216, 216);
	int32 values[kMaxParameters] = {};
	Settings_Get(manipulator, values);
	for (int32 i = 0; i < manipulator->parameterCount; i++) {
		const ManipParameter& parameter = manipulator->parameters[i];
		BRect frame(kMargin, kMargin + i * kRowHeight, kWidth - 1 - kMargin, kMargin + (i + 1) * kRowHeight - 6);
		BMessage* message = new BMessage(kValueChanged);
		message->AddInt32("parameter", i);
		if (parameter.choices != NULL) {
			BPopUpMenu* menu = new BPopUpMenu(parameter.label);
			for (int32 c = 0; parameter.choices[c] != NULL; c++) {
				BMessage* choice = new BMessage(*message);
				choice->AddInt32("choice", c);
				BMenuItem* item = new BMenuItem(parameter.choices[c], choice);
				item->SetMarked(c == values[i]);
				menu->AddItem(item);
			}
			// Each item owns its own copy, so the pattern message is freed here; in the slider
			// branch the slider takes it over.
			delete message;
			frame.bottom = frame.top + 24;
			fMenus[i] = new BMenuField(frame, parameter.key, parameter.label, menu);
			fMenus[i]->SetDivider(80);
			AddChild(fMenus[i]);
			continue;
		}
		BSlider* slider = new BSlider(frame, parameter.key, parameter.label, message, parameter.minimum,
			parameter.maximum);
		// Sent while the knob is still being dragged, so the settings follow the movement and not
		// just the release. It is a separate copy because the slider owns both messages.
		slider->SetModificationMessage(new BMessage(*message));
		slider->SetValue(values[i]);
		char minimum[32], maximum[32];
		const char* space = parameter.unit[0] != '\0' ? " " : "";
		snprintf(minimum, sizeof(minimum), "%d%s%s", static_cast<int>(parameter.minimum), space, parameter.unit);
		snprintf(maximum, sizeof(maximum), "%d%s%s", static_cast<int>(parameter.maximum), space, parameter.unit);
		slider->SetLimitLabels(minimum, maximum);
		slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
		slider->SetHashMarkCount(5);
		slider->SetKeyIncrementValue(1);
		fSliders[i] = slider;
		AddChild(slider);
		ShowValue(i, values[i]);
	}
}

ConfigurationView::~ConfigurationView() {}

void ConfigurationView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// A target must already belong to a looper, which this view does only once it is attached, so
	// the constructor cannot do this.
	for (int32 i = 0; i < fManipulator->parameterCount; i++) {
		if (fSliders[i] != NULL)
			fSliders[i]->SetTarget(this);
		if (fMenus[i] != NULL)
			fMenus[i]->Menu()->SetTargetForItems(this);
	}
}

void ConfigurationView::MessageReceived(BMessage* message)
{
	if (message->what != kValueChanged) {
		BView::MessageReceived(message);
		return;
	}
	int32 parameter = -1;
	if (message->FindInt32("parameter", &parameter) != B_OK || parameter < 0
		|| parameter >= fManipulator->parameterCount) {
		return;
	}
	int32 value = 0;
	// A menu's choice travels in the message, while a slider's position is read from the control
	// when the message is handled.
	if (fMenus[parameter] != NULL) {
		if (message->FindInt32("choice", &value) != B_OK)
			return;
	} else {
		value = fSliders[parameter]->Value();
	}
	ShowValue(parameter, Settings_Set(fManipulator, parameter, value));
}

void ConfigurationView::ShowValue(int32 parameter, int32 value)
{
	if (fSliders[parameter] == NULL)
		return;
	const ManipParameter& description = fManipulator->parameters[parameter];
	char label[64];
	snprintf(label, sizeof(label), "%s: %d%s%s", description.label, static_cast<int>(value),
		description.unit[0] != '\0' ? " " : "", description.unit);
	fSliders[parameter]->SetLabel(label);
}
