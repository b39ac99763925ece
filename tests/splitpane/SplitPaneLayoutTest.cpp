// The splitter without a window: pane layout within the minimum sizes, dragging the bar, exchanging a pane and
// keeping the bar position in the settings key.
#include <Message.h>
#include <SplitPane.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Hosts two plain views in a splitter, calls its layout, mouse and state methods directly, and
// compares the resulting bar position and pane frames. A BRect includes its last pixel, so the
// default frame is 600 by 400, pane one ends at the bar position - 1 and pane two begins at the
// bar position + 6. Both views become children of the splitter and are deleted with it, so the raw
// pointers hold only while it lives or until a view is removed.
struct Panes {
	Panes(BRect frame = BRect(0, 0, 599, 399))
		: one(new BView(BRect(0, 0, 10, 10), "one", B_FOLLOW_ALL_SIDES, 0)),
		  two(new BView(BRect(0, 0, 10, 10), "two", B_FOLLOW_ALL_SIDES, 0)),
		  pane(new SplitPane(frame, one, two, B_FOLLOW_ALL_SIDES))
	{
		pane->SetBarThickness(6);
	}
	BView* one;
	BView* two;
	std::unique_ptr<SplitPane> pane;
};

} // namespace

TEST(SplitPaneLayout, TheBarStaysWithinBothMinimums)
{
	struct Case {
		float width, minOne, minTwo, wanted, shown;
	};
	// In the third row 600 less the 6 pixel bar and 200 for pane two leaves 394, so 590 is pulled
	// back. In the 380 wide row the same sum gives 174, which is below pane one's 200.
	const Case cases[] = {
		{600, 200, 200, 250, 250},
		{600, 200, 200, 50, 200},
		{600, 200, 200, 590, 600 - 6 - 200},
		{380, 200, 200, 250, 200},  // too small for both: pane one keeps its minimum
		{600, 10, 0, -40, 10},
	};
	for (const Case& c : cases) {
		Panes p(BRect(0, 0, c.width - 1, 399));
		p.pane->SetMinSizeOne(BPoint(c.minOne, c.minOne));
		p.pane->SetMinSizeTwo(BPoint(c.minTwo, c.minTwo));
		p.pane->SetBarPosition(BPoint(c.wanted, c.wanted));
		BMessage state;
		ASSERT_EQ(p.pane->GetState(&state), B_OK);
		BPoint stored;
		ASSERT_EQ(state.FindPoint("split:pos", &stored), B_OK);
		// The state holds the position after clamping, not the wanted one: asking for 50 stores
		// 200.
		EXPECT_EQ(stored.x, c.shown) << "width " << c.width << " wanted " << c.wanted;
		EXPECT_EQ(p.one->Frame(), BRect(0, 0, c.shown - 1, 399));
		EXPECT_EQ(p.two->Frame(), BRect(c.shown + 6, 0, c.width - 1, 399));
	}
}

TEST(SplitPaneLayout, DraggingMovesTheBarWithinTheMinimums)
{
	Panes p;
	p.pane->SetMinSizeOne(BPoint(200, 200));
	p.pane->SetMinSizeTwo(BPoint(200, 200));
	p.pane->SetBarPosition(BPoint(250, 0));
	// The bar covers 250 to 255, so this press holds it 2 pixels in, and the pointer at 302 puts
	// it at 300.
	p.pane->MouseDown(BPoint(252, 100));
	p.pane->MouseMoved(BPoint(302, 100), B_INSIDE_VIEW, NULL);
	EXPECT_EQ(p.pane->GetBarPosition().x, 300);
	EXPECT_EQ(p.one->Frame().right, 299);
	p.pane->MouseMoved(BPoint(1000, 100), B_OUTSIDE_VIEW, NULL);
	EXPECT_EQ(p.pane->GetBarPosition().x, 600 - 6 - 200);
	// The release still moves the bar before the drag ends: 20 gives 18, which the minimum lifts
	// to 200.
	p.pane->MouseUp(BPoint(20, 100));
	EXPECT_EQ(p.pane->GetBarPosition().x, 200);
	p.pane->MouseMoved(BPoint(350, 100), B_INSIDE_VIEW, NULL);
	EXPECT_EQ(p.pane->GetBarPosition().x, 200) << "moving without a press leaves the bar";
	p.pane->MouseDown(BPoint(100, 100));
	p.pane->MouseMoved(BPoint(350, 100), B_INSIDE_VIEW, NULL);
	EXPECT_EQ(p.pane->GetBarPosition().x, 200) << "a press beside the bar does not drag it";
}

TEST(SplitPaneLayout, ExchangingPaneTwoLaysOutTheNewView)
{
	Panes p;
	p.pane->SetBarPosition(BPoint(250, 0));
	BView* three = new BView(BRect(0, 0, 5, 5), "three", B_FOLLOW_ALL_SIDES, 0);
	ASSERT_TRUE(p.pane->RemoveChild(p.two));
	// A removed child belongs to the caller again, so it must be freed here.
	std::unique_ptr<BView> removed(p.two);
	p.pane->AddChildTwo(three);
	p.pane->Update();
	EXPECT_EQ(three->Parent(), p.pane.get());
	EXPECT_EQ(p.pane->ViewTwo(), three);
	EXPECT_EQ(three->Frame(), BRect(256, 0, 599, 399));
	EXPECT_EQ(removed->Parent(), nullptr);
}

TEST(SplitPaneLayout, KeepsThePositionInTheSettingsKey)
{
	BMessage settings;
	settings.AddPoint("split:pos", BPoint(320, 250));
	settings.AddInt32("other", 7);
	// Has to come before the pane is built, which takes its first position from the bound message.
	SplitPane::SetDefaultSettings(&settings, "split:pos");
	{
		Panes p;
		EXPECT_EQ(p.pane->GetBarPosition().x, 320) << "the first position comes from the setting";
		p.pane->SetBarPosition(BPoint(280, 250));
		ASSERT_EQ(p.pane->GetState(), B_OK);
	}
	// The binding is shared by the whole class and refers to a local message, so it must not
	// outlast this test.
	SplitPane::SetDefaultSettings(NULL);
	BPoint stored;
	ASSERT_EQ(settings.FindPoint("split:pos", &stored), B_OK);
	EXPECT_EQ(stored.x, 280);
	type_code type;
	int32 count = 0;
	// FindPoint reads the first item of a field; only the count would show a second point appended
	// after it.
	ASSERT_EQ(settings.GetInfo("split:pos", &type, &count), B_OK);
	EXPECT_EQ(count, 1) << "the stored point replaces the old one";

	// A field of the wrong type becomes a point, as the settings store's own setters do.
	BMessage damaged;
	damaged.AddInt32("split:pos", 5);
	Panes p;
	p.pane->SetBarPosition(BPoint(300, 0));
	EXPECT_NE(p.pane->SetState(&damaged), B_OK);
	EXPECT_EQ(p.pane->GetBarPosition().x, 300) << "a wrong field changes nothing";
	ASSERT_EQ(p.pane->GetState(&damaged), B_OK);
	ASSERT_EQ(damaged.FindPoint("split:pos", &stored), B_OK);
	EXPECT_EQ(stored.x, 300);
	EXPECT_EQ(p.pane->GetState(), B_NO_INIT) << "without bound settings there is nowhere to store";

	p.pane->SetStateKey("browser:split");
	BMessage custom;
	custom.AddPoint("browser:split", BPoint(222, 0));
	ASSERT_EQ(p.pane->SetState(&custom), B_OK);
	EXPECT_EQ(p.pane->GetBarPosition().x, 222);
}

TEST(SplitPaneLayout, AHorizontalBarStacksThePanes)
{
	Panes p;
	p.pane->SetAlignment(B_HORIZONTAL);
	p.pane->SetMinSizeTwo(BPoint(0, 150));
	// Only y matters for a horizontal bar: 300 is cut to 244, leaving pane two its 150 rows from
	// 250 to 399.
	p.pane->SetBarPosition(BPoint(999, 300));
	EXPECT_EQ(p.pane->GetBarPosition().y, 400 - 6 - 150);
	EXPECT_EQ(p.one->Frame(), BRect(0, 0, 599, 243));
	EXPECT_EQ(p.two->Frame(), BRect(0, 250, 599, 399));
	p.pane->MouseDown(BPoint(300, 246));
	p.pane->MouseMoved(BPoint(300, 100), B_INSIDE_VIEW, NULL);
	p.pane->MouseUp(BPoint(300, 100));
	EXPECT_EQ(p.pane->GetBarPosition().y, 98) << "the bar moved with the pointer, which held it 2 pixels in";
}
