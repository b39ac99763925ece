// A window with every control, an open menu and an alert, drawn and saved as PNGs (build/screenshots/) so that
// the look can be checked by eye; the assertions check what must hold in the pixels whatever the fonts.
#include "Harness.h"

#include <Alert.h>
#include <Application.h>
#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <FilePanel.h>
#include <ListView.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <ScrollView.h>
#include <Slider.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>

#include "controls/MenuSession.h"

#include <TestHome.h>

#include <gtest/gtest.h>

#include <TestApp.h>

#include <sys/stat.h>

#include <thread>
#include <vector>

using namespace harness;

namespace {

// The result of mkdir is dropped because the folder usually exists from an earlier run. It makes
// one level only, so the parent of BIN_DIR has to be there already.
std::string ScreenshotPath(const char* name)
{
	std::string folder = std::string(BIN_DIR) + "/../screenshots";
	mkdir(folder.c_str(), 0755);
	return folder + "/" + name;
}

// The order of the File items matters to the test, which looks them up by index: 0 is the plain
// item, 1 the one it highlights and 3 the disabled one. The separator counts as index 2, so an
// item put in before these shifts what the pixel checks look at.
BMenuBar* MakeMenuBar(BRect bounds)
{
	BMenuBar* bar = new BMenuBar(bounds, "menu_bar");
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Save Settings", new BMessage('save'), 'G'));
	file->AddItem(new BMenuItem("Preferences", new BMessage('pref'), 'P'));
	file->AddSeparatorItem();
	BMenuItem* disabled = new BMenuItem("Show ImageList Window", new BMessage('imgl'), 'I');
	disabled->SetEnabled(false);
	file->AddItem(disabled);
	BMenu* columns = new BMenu("FolderView Columns");
	// Everything not starting with 'C' is marked, so Name, Size and Modified get a mark and
	// Created shows what an unmarked item looks like.
	for (const char* label : {"Name", "Size", "Modified", "Created"}) {
		BMenuItem* item = new BMenuItem(label, new BMessage('colm'));
		item->SetMarked(label[0] != 'C');
		columns->AddItem(item);
	}
	file->AddItem(columns);
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem("Quit", new BMessage('quit'), 'Q'));
	bar->AddItem(file);
	bar->AddItem(new BMenu("View"));
	bar->AddItem(new BMenu("Image"));
	return bar;
}

// Called before the window is shown. The positions are fixed numbers for a window of 640 by 420
// pixels, and the test relies on some of them: the bare panel at (630, 400), the list inside a
// scroll view, and its row 2 being selected.
void FillWindow(BWindow* window)
{
	BRect bounds = window->Bounds();
	BMenuBar* bar = MakeMenuBar(bounds);
	window->AddChild(bar);
	// The bar was made with the bounds of the whole window, so its real height can be read only
	// once it has been attached and has sized itself.
	float top = bar->Frame().bottom + 1;
	BView* background = new BView(BRect(0, top, bounds.right, bounds.bottom), "background", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW);
	background->SetViewColor(216, 216, 216);
	window->AddChild(background);

	BBox* box = new BBox(BRect(10, 8, 300, 150), NULL);
	box->SetLabel("FolderView's Mouse behaviour");
	background->AddChild(box);
	const char* labels[] = {"Select (Single Click)", "Invoke (Double Click)", "MouseWheel"};
	const char* choices[] = {"Do Nothing", "Open Image or Folder", "Scroll View Up/Down 1 page"};
	for (int i = 0; i < 3; i++) {
		BPopUpMenu* menu = new BPopUpMenu("");
		menu->AddItem(new BMenuItem("Do Nothing", new BMessage('beh0')));
		menu->AddItem(new BMenuItem(choices[i], new BMessage('beh0')));
		// The first menu holds "Do Nothing" twice, so its item 0 is marked; the other two mark
		// item 1, their own choice, which gives each field a different text.
		menu->ItemAt(i == 0 ? 0 : 1)->SetMarked(true);
		BMenuField* field = new BMenuField(BRect(8, 22 + i * 30, 282, 46 + i * 30), NULL, labels[i], menu);
		field->SetDivider(120);
		box->AddChild(field);
	}
	BCheckBox* check = new BCheckBox(BRect(10, 160, 300, 176), NULL,
		"Copy image to \"(Home)/Backgrounds\" and set from there?", new BMessage('copy'));
	check->SetValue(B_CONTROL_ON);
	background->AddChild(check);
	background->AddChild(new BCheckBox(BRect(10, 180, 300, 196), NULL, "Enable thumbnail caching", NULL));

	// Radio buttons switch off their siblings in the same parent, so the three get a view of their
	// own. It needs the panel's grey set again, as a view does not take its parent's colour by
	// itself.
	BView* radios = new BView(BRect(10, 200, 150, 290), "radios", B_FOLLOW_NONE, B_WILL_DRAW);
	radios->SetViewColor(216, 216, 216);
	background->AddChild(radios);
	const char* degrees[] = {"90 Degrees", "180 Degrees", "270 Degrees"};
	for (int i = 0; i < 3; i++) {
		BRadioButton* radio = new BRadioButton(BRect(0, i * 28, 130, 25 + i * 28), NULL, degrees[i], NULL);
		if (i == 0)
			radio->SetValue(B_CONTROL_ON);
		radios->AddChild(radio);
	}
	BSlider* slider = new BSlider(BRect(160, 205, 450, 230), NULL, "Brightness", NULL, 0, 200);
	slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
	slider->SetHashMarkCount(3);
	// Half of the range 0 to 200 is 100, which puts the thumb at the middle one of the three hash
	// marks.
	slider->SetPosition(0.5f);
	background->AddChild(slider);

	BTextControl* to = new BTextControl(BRect(160, 240, 450, 265), NULL, "To:", "someone@example.org", NULL);
	to->SetDivider(50);
	background->AddChild(to);
	BTextControl* subject = new BTextControl(BRect(160, 270, 450, 295), NULL, "Subject:", "", NULL);
	subject->SetDivider(50);
	background->AddChild(subject);
	background->AddChild(new BStringView(BRect(10, 300, 200, 315), NULL, "Message:"));
	BTextView* body = new BTextView(BRect(12, 320, 276, 400), NULL, BRect(2, 2, 262, 200), B_FOLLOW_NONE,
		B_WILL_DRAW);
	body->SetText("Here is the picture from our trip to the coast. The light at the harbour was lovely in the "
				  "evening, so I kept this one.\n\nSee you soon!");
	// The scroll view takes the text view as its child and sizes itself round it, so the text view
	// is not added to the background separately.
	background->AddChild(new BScrollView(NULL, body, B_FOLLOW_NONE, 0, false, true, B_FANCY_BORDER));

	BListView* list = new BListView(BRect(320, 12, 500, 150), NULL);
	for (const char* name : {"Canon PowerShot", "Kodak DC 240", "Nikon Coolpix 990", "Olympus C-2000",
			 "Sony Mavica", "Fuji MX-2700", "Casio QV-10", "Epson PhotoPC", "Ricoh RDC"})
		list->AddItem(new BStringItem(name));
	list->Select(2);
	background->AddChild(new BScrollView(NULL, list, B_FOLLOW_NONE, 0, false, true, B_FANCY_BORDER));

	BColorControl* colors = new BColorControl(BPoint(300, 310), B_CELLS_32x8, 8, NULL);
	colors->SetValue(make_color(64, 112, 200));
	background->AddChild(colors);

	BButton* cancel = new BButton(BRect(470, 240, 540, 264), NULL, "Cancel", NULL);
	background->AddChild(cancel);
	BButton* ok = new BButton(BRect(550, 240, 620, 264), NULL, "Ok", NULL);
	background->AddChild(ok);
	// The default button is something the window keeps track of, so this comes after the button
	// has been attached.
	ok->MakeDefault(true);
	BButton* off = new BButton(BRect(550, 270, 620, 294), NULL, "Config", NULL);
	off->SetEnabled(false);
	background->AddChild(off);
	background->AddChild(new BButton(BRect(470, 270, 540, 294), NULL, "Browse..", NULL));
	// Focus too goes through the window, so it is set when the field is already in place.
	subject->MakeFocus(true);
}

// Takes a new capture on each call, so it sees the current state of the window. If the capture
// fails, the result has alpha 0 and cannot equal the opaque colours expected, so the check fails
// instead of reading a null bitmap.
rgb_color ShownAt(BWindow* window, int32 x, int32 y)
{
	std::unique_ptr<BBitmap> shown = TestApp::Capture(window);
	return shown ? TestApp::PixelAt(shown.get(), x, y) : make_color(0, 0, 0, 0);
}

// An average below 100 per channel counts as dark. The highlight blue adds up to 64 + 112 + 200 =
// 376 and the disabled grey to at least 360, both above the limit of 300, so neither is taken for
// normal text.
bool Dark(rgb_color c)
{
	return c.red + c.green + c.blue < 3 * 100;
}

// Pixels of text drawn in colour inside frame (window coordinates) of what window shows.
int32 Ink(const BBitmap* shot, BRect frame, bool (*match)(rgb_color) = Dark)
{
	// The matcher is a plain function pointer, so a lambda passed for it must not capture
	// anything.
	return TestApp::CountPixels(shot, frame, match);
}

// Goes by way of the screen, so it works however deeply the view is nested. The frame is in the
// view's own coordinates, hence callers pass Bounds() and not Frame(). The view must be attached,
// and callers hold the window's lock.
BRect FrameInWindow(BView* view, BRect frame)
{
	return view->Window()->ConvertFromScreen(view->ConvertToScreen(frame));
}

}

TEST(ScreenshotTest, EveryControlInOneWindowAndAnOpenMenu)
{
	StartApplication();
	TestHome home;
	BWindow* window = new BWindow(BRect(60, 60, 699, 479), "Every control", B_TITLED_WINDOW, 0);
	FillWindow(window);
	window->Show();
	std::string path = ScreenshotPath("controls.png");
	ASSERT_TRUE(SaveScreenshot(window, path));
	// The panel is grey, the selected row of the list blue.
	EXPECT_EQ(make_color(216, 216, 216), ShownAt(window, 630, 400));
	window->Lock();
	BListView* list = NULL;
	// Looks two levels down, because the list is the target of a scroll view inside the
	// background. The scroll view round the message text is passed over, since its target is not a
	// list, and both loops stop at the first match.
	for (int32 i = 0; list == NULL && i < window->CountChildren(); i++) {
		BView* child = window->ChildAt(i);
		for (int32 j = 0; list == NULL && j < child->CountChildren(); j++) {
			if (BScrollView* scroll = dynamic_cast<BScrollView*>(child->ChildAt(j)))
				list = dynamic_cast<BListView*>(scroll->Target());
		}
	}
	ASSERT_NE(nullptr, list);
	BRect selected = list->ItemFrame(2);
	// A point near the right end and top of the row, away from the item's name, so that the pixel
	// read is plain highlight.
	BPoint inRow = window->ConvertFromScreen(list->ConvertToScreen(BPoint(selected.right - 4, selected.top + 2)));
	window->Unlock();
	EXPECT_EQ(make_color(64, 112, 200), ShownAt(window, inRow.x, inRow.y));

	window->Lock();
	BMenuBar* bar = dynamic_cast<BMenuBar*>(window->FindView("menu_bar"));
	BPoint file = window->ConvertFromScreen(bar->ConvertToScreen(BPoint(bar->ItemAt(0)->Frame().left + 6, 6)));
	// The lock is let go before the click, since the window's own thread needs it to handle the
	// mouse and open the menu.
	window->Unlock();
	Click(window, file);
	MenuWindow* menu = dynamic_cast<MenuWindow*>(WaitForWindow([](BWindow* candidate) {
		return dynamic_cast<MenuWindow*>(candidate) != NULL;
	}));
	ASSERT_NE(nullptr, menu);
	menu->Lock();
	BMenu* shown = dynamic_cast<BMenu*>(menu->ChildAt(0));
	BRect item = shown->ItemAt(1)->Frame();
	menu->Unlock();
	MouseMoved(menu, BPoint(item.left + 20, (item.top + item.bottom) / 2));
	Settle(menu);
	EXPECT_TRUE(SaveScreenshot(menu, ScreenshotPath("menu.png")));
	{
		// The item under the pointer is blue with white text, the others show dark text on the menu's grey,
		// the disabled one grey text only.
		std::unique_ptr<BBitmap> shot = TestApp::Capture(menu);
		ASSERT_NE(nullptr, shot);
		menu->Lock();
		// Frames are read under the menu window's lock, but the pixels are counted afterwards from
		// the bitmap, which no longer changes.
		BRect plain = shown->ItemAt(0)->Frame(), disabled = shown->ItemAt(3)->Frame();
		menu->Unlock();
		EXPECT_EQ(make_color(64, 112, 200), TestApp::PixelAt(shot.get(), item.left + 4, (item.top + item.bottom) / 2));
		// Only nearly white pixels count, so the blended edges of the letters are left out; the
		// low limit of 20 leaves room for different fonts.
		EXPECT_GT(Ink(shot.get(), item, [](rgb_color c) { return c.red > 240 && c.green > 240 && c.blue > 240; }), 20);
		EXPECT_EQ(0, Ink(shot.get(), item));
		EXPECT_GT(Ink(shot.get(), plain), 20);
		EXPECT_EQ(0, Ink(shot.get(), disabled));
		EXPECT_GT(Ink(shot.get(), disabled, [](rgb_color c) {
			return c.red >= 120 && c.red <= 160 && c.green == c.red && c.blue == c.red;
		}), 20);
	}
	// Taken before Escape is posted, while the menu is still open.
	ASSERT_TRUE(SaveScreenshot(window, ScreenshotPath("controls-menu-open.png")));
	PostKey(menu, "\x1b");

	// Go() gives a button's index, or -1 when closed without one, so -2 cannot be mistaken for an
	// answer.
	int32 answer = -2;
	// Go() blocks until the alert is answered, so it runs on a thread of its own while this one
	// plays the user.
	std::thread asker([&] {
		answer = (new BAlert("Question", "Do you really wish to move PastelHills_3200x2000.jpg to Trash?", "Yes", "No",
			NULL, B_WIDTH_AS_USUAL, B_WARNING_ALERT))->Go();
	});
	// The alert can be among the windows before Go() has shown it, so a hidden one is not accepted
	// yet.
	BAlert* alert = dynamic_cast<BAlert*>(WaitForWindow([](BWindow* candidate) {
		return dynamic_cast<BAlert*>(candidate) != NULL && !candidate->IsHidden();
	}));
	ASSERT_NE(nullptr, alert);
	EXPECT_TRUE(SaveScreenshot(alert, ScreenshotPath("alert.png")));
	{
		// The question's text inside its text view and each button's label inside the button.
		std::unique_ptr<BBitmap> shot = TestApp::Capture(alert);
		ASSERT_NE(nullptr, shot);
		alert->Lock();
		BRect text = FrameInWindow(alert->TextView(), alert->TextView()->Bounds());
		// The inset of 4 pixels leaves out the button's border, whose dark pixels would otherwise
		// count as label.
		BRect yes = FrameInWindow(alert->ButtonAt(0), alert->ButtonAt(0)->Bounds().InsetByCopy(4, 4));
		BRect no = FrameInWindow(alert->ButtonAt(1), alert->ButtonAt(1)->Bounds().InsetByCopy(4, 4));
		alert->Unlock();
		EXPECT_GT(Ink(shot.get(), text), 200);
		EXPECT_GT(Ink(shot.get(), yes), 15);
		EXPECT_GT(Ink(shot.get(), no), 10);
	}
	// Enter presses the alert's default button, which is the last one, "No", so the answer is
	// index 1.
	BMessage enter(B_KEY_DOWN);
	enter.AddString("bytes", "\n");
	enter.AddInt32("modifiers", 0);
	alert->PostMessage(&enter);
	// The answer may be read only after the join, and the alert must not be touched any more, as
	// it is gone once Go() returns.
	asker.join();
	EXPECT_EQ(1, answer);

	// The lock is held up to Quit(), which needs it and deletes the window with its views, so the
	// rows must be freed first. The cast on the 0 picks the overload taking an index, because a
	// bare 0 could also be a null item pointer.
	window->Lock();
	// A list view leaves its items to whoever made them.
	while (BListItem* row = list->RemoveItem(static_cast<int32>(0)))
		delete row;
	window->Quit();
}

TEST(ScreenshotTest, SavePanel)
{
	StartApplication();
	TestHome home;
	for (const char* name : {"harbour-evening.jpg", "lighthouse.png", "notes.txt", "gallery.html"})
		home.WriteFile(std::string("Pictures/") + name, "x");
	// With the four files these two folders make the six rows expected below.
	home.MakeFolder("Pictures/Trip to the coast");
	home.MakeFolder("Pictures/Winter");
	BFilePanel panel(B_SAVE_PANEL, NULL, NULL, B_FILE_NODE, false, NULL, NULL, true, true);
	panel.SetPanelDirectory((home / "Pictures").c_str());
	panel.SetSaveText("index_page.html");
	panel.Show();
	ASSERT_TRUE(WaitUntil([&] { return panel.IsShowing(); }));
	BWindow* window = panel.Window();
	EXPECT_TRUE(SaveScreenshot(window, ScreenshotPath("save-panel.png")));
	// Every entry's name shows in its row, the name to save as in its field.
	std::unique_ptr<BBitmap> shot = TestApp::Capture(window);
	ASSERT_NE(nullptr, shot);
	window->Lock();
	BListView* list = dynamic_cast<BListView*>(window->FindView("entries"));
	BTextControl* name = dynamic_cast<BTextControl*>(window->FindView("name"));
	ASSERT_TRUE(list != NULL && name != NULL);
	// The frames are collected in window coordinates under the lock, so the counting can go on
	// without it.
	std::vector<BRect> rows;
	for (int32 i = 0; i < list->CountItems(); i++) {
		// Skipping the first 24 pixels matters because a dark icon alone could otherwise pass for
		// a name.
		BRect row = list->ItemFrame(i);
		row.left += 24;  // right of the icon
		rows.push_back(FrameInWindow(list, row));
	}
	BRect typed = FrameInWindow(name->TextView(), name->TextView()->Bounds());
	window->Unlock();
	EXPECT_EQ(6u, rows.size());
	for (const BRect& row : rows)
		EXPECT_GT(Ink(shot.get(), row), 20) << row.top;
	EXPECT_GT(Ink(shot.get(), typed), 50);
	panel.Hide();
}

