// The data rectangle decides the scroll bars: their ranges and proportions against the target's bounds, the
// target pulled back when the data shrinks, and no scrolling at all when it is not allowed.
#include <BetterScrollView.h>
#include <ScrollBar.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Works without a window or an application. The scroll view takes the target as its child and
// deletes it, which is why target is a plain pointer.
struct Scroller {
	Scroller(bool horizontal = true, bool vertical = true)
		: target(new BView(BRect(0, 0, 299, 199), "target", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)),
		  view(new BetterScrollView("scroll", target, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS, horizontal,
			  vertical, true, B_NO_BORDER))
	{
	}
	std::pair<float, float> Range(orientation which) const
	{
		// Starting at -1 keeps a range that was not filled in from passing as 0.
		float min = -1, max = -1;
		view->ScrollBar(which)->GetRange(&min, &max);
		return {min, max};
	}
	// Declared before view because members are initialised in this order and view's initialiser
	// uses target.
	BView* target;
	std::unique_ptr<BetterScrollView> view;
};

} // namespace

TEST(BetterScrollView, TheDataRectangleSetsRangesAndProportions)
{
	Scroller s;
	BRect bounds = s.target->Bounds();
	struct Case {
		BRect data;
		float hMax, vMax;
	};
	// A bar's maximum is the data's size less the visible size, with 0 as the lowest value. An
	// empty rectangle and data exactly as large as the view both give 0.
	const Case cases[] = {
		{BRect(0, 0, 999, 799), 999 - bounds.Width(), 799 - bounds.Height()},
		{BRect(0, 0, 0, 0), 0, 0},
		{BRect(0, 0, 0, 1500), 0, 1500 - bounds.Height()},
		{BRect(0, 0, bounds.Width(), bounds.Height()), 0, 0},
	};
	for (const Case& c : cases) {
		s.view->SetDataRect(c.data);
		EXPECT_EQ(s.Range(B_HORIZONTAL), std::make_pair(0.0f, c.hMax));
		EXPECT_EQ(s.Range(B_VERTICAL), std::make_pair(0.0f, c.vMax));
		EXPECT_EQ(s.view->GetDataRect(), c.data);
	}
	s.view->SetDataRect(BRect(0, 0, 999, 799));
	// Proportions count pixels, and 0 to 999 is 1000 of them; hence the 1 added to the visible
	// width.
	EXPECT_FLOAT_EQ(s.view->ScrollBar(B_HORIZONTAL)->Proportion(), (bounds.Width() + 1) / 1000);
	EXPECT_FLOAT_EQ(s.view->ScrollBar(B_VERTICAL)->Proportion(), (bounds.Height() + 1) / 800);
}

TEST(BetterScrollView, ShrinkingDataPullsTheTargetBackAndForbiddenScrollingDisablesTheBars)
{
	Scroller s;
	s.view->SetDataRect(BRect(0, 0, 999, 799));
	s.target->ScrollTo(BPoint(500, 400));
	// The largest left edge is now 499 less the visible width, which is below the 500 scrolled to.
	s.view->SetDataRect(BRect(0, 0, 499, 299));
	BRect bounds = s.target->Bounds();
	EXPECT_EQ(bounds.left, 499 - bounds.Width());
	EXPECT_EQ(bounds.top, 299 - bounds.Height());

	// The data is far larger than the view, so the empty ranges come from the false and not from
	// the size.
	s.view->SetDataRect(BRect(0, 0, 2999, 1999), false);
	EXPECT_EQ(s.Range(B_HORIZONTAL), std::make_pair(0.0f, 0.0f));
	EXPECT_EQ(s.Range(B_VERTICAL), std::make_pair(0.0f, 0.0f));
	EXPECT_EQ(s.target->Bounds().LeftTop(), BPoint(0, 0));
	EXPECT_FALSE(s.view->IsScrollingAllowed());
}

TEST(BetterScrollView, ALoneBarLeavesTheCornerFree)
{
	Scroller s(false, true);
	BRect bar = s.view->ScrollBar(B_VERTICAL)->Frame();
	BRect bounds = s.view->Bounds();
	EXPECT_EQ(bar.right, bounds.right);
	EXPECT_EQ(bar.bottom, bounds.bottom - B_H_SCROLL_BAR_HEIGHT);
	EXPECT_EQ(s.target->Frame().bottom, bounds.bottom) << "the target keeps the full height";
}
