/*
 * Checks the basic value and container classes and the lock, each on its own and without files or
 * a running application. The rectangle, list and string tests go through small examples whose
 * results can be worked out by hand, and several of them change one object step by step, so the
 * order of their lines matters. The lock tests use real threads: one follows the lock count while
 * a second thread waits, the other has four threads raise an unprotected counter.
 */
#include <List.h>
#include <Locker.h>
#include <OS.h>
#include <Rect.h>
#include <String.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(Rect, InclusiveGeometry)
{
	// Width is right minus left, so 100 to 299 gives 199 although 200 columns are covered. The
	// integer width rounds up, 74.2112 to 75, and a default rectangle has width -1 and is invalid.
	struct Case {
		BRect rect;
		float width, height;
		int32 integerWidth;
		bool valid;
	} cases[] = {
		{BRect(100, 100, 299, 299), 199, 199, 199, true},
		{BRect(0, 0, 0, 0), 0, 0, 0, true},
		{BRect(0, 0, 99, 74.2112f), 99, 74.2112f, 99, true},
		{BRect(0, 0, 74.2112f, 99), 74.2112f, 99, 75, true},
		{BRect(), -1, -1, -1, false},
	};
	for (const Case& c : cases) {
		EXPECT_FLOAT_EQ(c.rect.Width(), c.width);
		EXPECT_FLOAT_EQ(c.rect.Height(), c.height);
		EXPECT_EQ(c.rect.IntegerWidth(), c.integerWidth);
		EXPECT_EQ(c.rect.IsValid(), c.valid);
	}
}

TEST(Rect, HitTestsIntersectionAndUnion)
{
	BRect r(10, 10, 19, 19);
	EXPECT_TRUE(r.Contains(BPoint(10, 10)));
	EXPECT_TRUE(r.Contains(BPoint(19, 19)));  // the right and bottom edges are inside
	EXPECT_FALSE(r.Contains(BPoint(20, 19)));
	// Sharing the single point (19, 19) is enough to intersect.
	EXPECT_TRUE(r.Intersects(BRect(19, 19, 30, 30)));
	EXPECT_FALSE(r.Intersects(BRect(20, 0, 30, 30)));
	// The intersection takes the larger left and top and the smaller right and bottom; the union
	// does the reverse.
	EXPECT_EQ(r & BRect(15, 0, 40, 12), BRect(15, 10, 19, 12));
	EXPECT_EQ(r | BRect(0, 15, 12, 40), BRect(0, 10, 19, 40));
	r.OffsetTo(0, 0);
	EXPECT_EQ(r, BRect(0, 0, 9, 9));
	// Each side moves inwards: left 0 + 2, top 0 + 3, right 9 - 2, bottom 9 - 3.
	r.InsetBy(2, 3);
	EXPECT_EQ(r, BRect(2, 3, 7, 6));
}

TEST(List, InsertRemoveAndOrder)
{
	BList list(2);
	// The list stores pointers, so the addresses alone matter and the values are never read.
	int a, b, c, d;
	EXPECT_TRUE(list.AddItem(&a));
	EXPECT_TRUE(list.AddItem(&c));
	EXPECT_TRUE(list.AddItem(&b, 1));
	// Index 5 lies beyond the end of three items, so the item is refused and the list stays as it
	// was.
	EXPECT_FALSE(list.AddItem(&d, 5));
	ASSERT_EQ(list.CountItems(), 3);
	EXPECT_EQ(list.ItemAt(0), &a);
	EXPECT_EQ(list.ItemAt(1), &b);
	EXPECT_EQ(list.ItemAt(2), &c);
	EXPECT_EQ(list.ItemAt(3), nullptr);
	EXPECT_EQ(list.ItemAt(-1), nullptr);
	EXPECT_EQ(list.IndexOf(&c), 2);
	// The cast picks the overload that takes an index; a bare 0 could also mean a null pointer.
	EXPECT_EQ(list.RemoveItem(int32(0)), &a);
	EXPECT_TRUE(list.RemoveItem(&c));
	EXPECT_FALSE(list.RemoveItem(&c));
	EXPECT_EQ(list.CountItems(), 1);
	EXPECT_EQ(list.FirstItem(), &b);
	// Appending the list to itself must double it, 1 item to 2, even though the source grows
	// during the call.
	list.AddList(&list);
	EXPECT_EQ(list.CountItems(), 2);
	EXPECT_TRUE(list.MoveItem(0, 1));
	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
}

TEST(List, ManyItemsSurviveGrowingAndShrinking)
{
	BList list(20);
	// Sized once and never changed, so the addresses stored in the list stay valid.
	std::vector<int> values(1000);
	for (int& v : values)
		ASSERT_TRUE(list.AddItem(&v));
	for (int i = 0; i < 1000; i++)
		ASSERT_EQ(list.ItemAt(i), &values[i]);
	EXPECT_TRUE(list.RemoveItems(10, 980));
	ASSERT_EQ(list.CountItems(), 20);
	// Items 10 to 989 are gone, so the former item 990 moves up to index 10.
	EXPECT_EQ(list.ItemAt(10), &values[990]);
}

TEST(List, SortItemsGetsPointersToItems)
{
	int values[] = {5, 1, 4, 2, 3};
	BList list;
	for (int& v : values)
		list.AddItem(&v);
	list.SortItems([](const void* a, const void* b) {
		// The list sorts its slots, so the comparison receives pointers to the stored pointers and
		// has to follow two steps to reach a value.
		int x = **static_cast<int* const*>(a), y = **static_cast<int* const*>(b);
		return x - y;
	});
	for (int i = 0; i < 5; i++)
		EXPECT_EQ(*static_cast<int*>(list.ItemAt(i)), i + 1);
}

TEST(String, EditingAndSearching)
{
	BString s("Pictavo - ");
	s << "/home/user" << ' ' << 42;
	EXPECT_STREQ(s.String(), "Pictavo - /home/user 42");
	// "Pictavo - " has 10 characters, which puts the first slash at 10; "/home" takes 5 more, so
	// the last one is at 15.
	EXPECT_EQ(s.FindFirst("/"), 10);
	EXPECT_EQ(s.FindLast("/"), 15);
	EXPECT_EQ(s.FindFirst("nothing"), B_ERROR);
	s.ReplaceAll("/", "|");
	EXPECT_STREQ(s.String(), "Pictavo - |home|user 42");
	s.Truncate(7);
	EXPECT_EQ(s, "Pictavo");
	EXPECT_EQ(BString("abc", 2), "ab");
	EXPECT_EQ(BString(nullptr).Length(), 0);
	EXPECT_LT(BString("a").Compare("b"), 0);
	EXPECT_EQ(BString("ABC").ICompare("abc"), 0);
	BString f;
	f.SetToFormat("%ix%i", 640, 480);
	EXPECT_EQ(f, "640x480");
	BString copy;
	// Copies 3 characters from offset 4, which is just behind the "x".
	f.CopyInto(copy, 4, 3);
	EXPECT_EQ(copy, "480");
}

TEST(Locker, RecursiveAndExclusive)
{
	BLocker locker("test");
	ASSERT_TRUE(locker.Lock());
	ASSERT_TRUE(locker.Lock());
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.CountLocks(), 2);

	std::atomic<bool> timedOut{false};
	std::atomic<bool> otherGotIt{false};
	std::thread other([&] {
		// The time is in microseconds, so the attempt gives up after 20 ms.
		EXPECT_EQ(locker.LockWithTimeout(20000), B_TIMED_OUT);
		// Asks whether the calling thread holds the lock, so it is false here although the main
		// thread does.
		EXPECT_FALSE(locker.IsLocked());
		timedOut = true;
		ASSERT_TRUE(locker.Lock());
		otherGotIt = true;
		locker.Unlock();
	});
	// Go on once the other thread has given up its timed attempt and waits in Lock().
	bigtime_t deadline = system_time() + 30000000;
	// Two locks held by this thread and one waiting request make 3. The flag is tested as well, so
	// that the timed attempt is not taken for the final wait. The deadline of 30 seconds keeps a
	// failure from hanging here.
	while (!(timedOut && locker.CountLockRequests() == 3) && system_time() < deadline)
		snooze(1000);
	EXPECT_EQ(locker.CountLockRequests(), 3);
	EXPECT_FALSE(otherGotIt);
	locker.Unlock();
	EXPECT_FALSE(otherGotIt);  // still held once
	locker.Unlock();
	// The lock has been released as often as it was taken, so the other thread can finish and its
	// flag is final after the join.
	other.join();
	EXPECT_TRUE(otherGotIt);
}

TEST(Locker, CountsUnderContention)
{
	BLocker locker;
	// Deliberately a plain int: without mutual exclusion increments could get lost, and the sum
	// would fall short of 4 * 10000.
	int counter = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < 10000; i++) {
				locker.Lock();
				counter++;
				locker.Unlock();
			}
		});
	}
	for (auto& t : threads)
		t.join();
	EXPECT_EQ(counter, 40000);
}
