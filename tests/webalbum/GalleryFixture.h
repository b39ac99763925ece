// What the gallery tests share: a private home with real photos, a list message of them, the page the writer
// must produce for a given list of cells, built from the page's own pieces, and a running application, as the
// plug-in always has one around it (Qt's image readers want one when several threads decode at once).
#ifndef GALLERY_FIXTURE_H
#define GALLERY_FIXTURE_H

#include "GalleryPage.h"

#include <Entry.h>
#include <Message.h>

#include "TestHome.h"
#include <TestApp.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gallery_test {

namespace fs = std::filesystem;

inline const std::string kData = TEST_DATA_DIR "/browser/";

class Gallery : public ::testing::Test {
protected:
	std::string Copy(const char* file, const std::string& name)
	{
		std::string to = home / ("photos/" + name);
		fs::create_directories(fs::path(to).parent_path());
		fs::copy_file(kData + file, to, fs::copy_options::overwrite_existing);
		return to;
	}

	static BMessage* ListOf(const std::vector<std::string>& paths)
	{
		BMessage* list = new BMessage(static_cast<uint32>(0));
		for (const std::string& path : paths) {
			entry_ref ref;
			EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
			list->AddRef("refs", &ref);
		}
		return list;
	}

	// The page for these images in these cells, thumbnails tb0.jpg … in folder.
	static std::string ExpectedPage(const std::vector<std::string>& images, const std::string& folder)
	{
		std::string page = std::string(GalleryPage::kHead) + GalleryPage::kTableOpening;
		for (size_t i = 0; i < images.size(); i++) {
			if (i % 5 == 0)
				page += i > 0 ? "</TR>\n<TR>\n" : "<TR>\n";
			page += "<TD ALIGN=CENTER VALIGN=CENTER><A HREF=\"" + GalleryPage::FileURL(images[i])
				+ "\"><IMG SRC=\"" + GalleryPage::FileURL(folder + "/tb" + std::to_string(i) + ".jpg")
				+ "\" BORDER=0></IMG></A></TD>\n";
		}
		if (!images.empty())
			page += "</TR>\n";
		return page + "</TABLE></P>\n</BODY>\n</HTML>\n";
	}

	TestHome home;
	std::unique_ptr<TestApp> app = std::make_unique<TestApp>();
};

}	// namespace gallery_test

#endif
