// Size texts of the file list and the grid, on real (sparse) files.
#include "ptvTumbnailItem.h"
#include "TestHome.h"

#include <Entry.h>

#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>

TEST(EntryStringSize, FormatsEachRangeAtItsLimits)
{
	TestHome home;
	struct Case {
		off_t size;
		const char* text;
	} cases[] = {
		{0, "0 B"},
		{1023, "1023 B"},
		{1024, "1.00 KB"},
		{1048575, "1024.00 KB"},
		{1048576, "1.00 MB"},
		{1073741823, "1024.00 MB"},
		{1073741824, "1.00 GB"},
		{5368709120LL, "5.00 GB"},
	};
	for (const Case& c : cases) {
		// Sparse files: the size is real, the disk use is not.
		std::string path = home.WriteFile("sized", "");
		ASSERT_EQ(truncate(path.c_str(), c.size), 0);
		BEntry entry(path.c_str());
		off_t size = -1;
		char text[128];
		int written = Entry_StringSize(&entry, &size, text);
		EXPECT_STREQ(text, c.text) << c.size;
		EXPECT_EQ(size, c.size);
		EXPECT_EQ(written, static_cast<int>(strlen(c.text)));
		// Without a size pointer the text is the same.
		char again[128];
		Entry_StringSize(&entry, NULL, again);
		EXPECT_STREQ(again, c.text);
	}
}

