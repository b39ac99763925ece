// File types and their icons.
#include <Bitmap.h>
#include <Entry.h>
#include <Mime.h>
#include <Node.h>
#include <NodeInfo.h>

#include <gtest/gtest.h>

#include <TestHome.h>

#include <stdlib.h>
#include <string.h>
#include <sys/xattr.h>

#include <string>
#include <vector>

namespace {

// Checks how a file's type is found, recorded and turned into a small icon. TypeOf asks BNodeInfo
// for the type, and the recorded form is compared directly through the native attribute
// user.mime_type. MiniIcon returns an icon's pixels, which are compared with each other and
// counted by Opaque, so no exact picture is expected. One test changes the icon search path
// through an environment variable of the whole process.
const std::string kPngStart = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

std::string TypeOf(const std::string& path)
{
	BNode node(path.c_str());
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	if (info.GetType(type) != B_OK)
		return "(none)";
	return type;
}

// BRect includes both edges, so 0 to 15 gives 16 x 16 pixels of one byte each. The pixels are
// copied out because the bitmap ends with this function.
std::vector<uint8> MiniIcon(const std::string& path)
{
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	EXPECT_EQ(BNodeInfo::GetTrackerIcon(&ref, &icon, B_MINI_ICON), B_OK);
	const uint8* bits = static_cast<const uint8*>(icon.Bits());
	return std::vector<uint8>(bits, bits + icon.BitsLength());
}

// Counts the pixels that are not the transparent index, out of 256. An icon that was never drawn
// properly would stay near zero.
size_t Opaque(const std::vector<uint8>& icon)
{
	size_t count = 0;
	for (uint8 index : icon)
		count += index != B_TRANSPARENT_MAGIC_CMAP8 ? 1 : 0;
	return count;
}

} // namespace

TEST(NodeInfo, TypesComeFromTheRecordedAttributeElseFromNameAndContent)
{
	TestHome home;
	// There is no extension, so only the content can give the type. The constant is built with an
	// explicit length of 16 because it contains null bytes that would otherwise end it after 8.
	EXPECT_EQ(TypeOf(home.WriteFile("noextension", kPngStart)), "image/png");
	EXPECT_EQ(TypeOf(home.WriteFile("notes.txt", "plain words\n")), "text/plain");
	EXPECT_EQ(TypeOf(home.MakeFolder("folder")), B_DIRECTORY_MIME_TYPE);

	std::string list = home.WriteFile("my.list", "/a.jpg\n/b.png\n");
	{
		BNode node(list.c_str());
		BNodeInfo info(&node);
		ASSERT_EQ(info.SetType("application/Pictavo-ImageList"), B_OK);
		EXPECT_EQ(info.SetType("not a type"), B_BAD_VALUE);
	}
	// The refused SetType must have left the earlier type in place.
	EXPECT_EQ(TypeOf(list), "application/Pictavo-ImageList");
	char raw[64] = {};
	// The 29 characters are stored bare, with no null and no type added, so that other programs
	// can read them. The zeroed buffer supplies the terminator for the comparison below.
	EXPECT_EQ(getxattr(list.c_str(), "user.mime_type", raw, sizeof(raw)), 29);
	EXPECT_STREQ(raw, "application/Pictavo-ImageList");
}

TEST(NodeInfo, UpdateMimeInfoRecordsTheDetectedType)
{
	TestHome home;
	std::string image = home.WriteFile("pics/shot", kPngStart);
	std::string other = home.WriteFile("pics/deeper/also", kPngStart);
	EXPECT_EQ(update_mime_info(image.c_str(), false, true, B_UPDATE_MIME_INFO_NO_FORCE), B_OK);
	char raw[64] = {};
	ASSERT_GT(getxattr(image.c_str(), "user.mime_type", raw, sizeof(raw)), 0);
	EXPECT_STREQ(raw, "image/png");
	// The first call was not recursive and named one file, so the second must still have no type.
	// The call on the folder then reaches it one level further down.
	EXPECT_LT(getxattr(other.c_str(), "user.mime_type", raw, sizeof(raw)), 0);
	EXPECT_EQ(update_mime_info((home / "pics").c_str(), true, true, B_UPDATE_MIME_INFO_NO_FORCE), B_OK);
	EXPECT_GT(getxattr(other.c_str(), "user.mime_type", raw, sizeof(raw)), 0);
	EXPECT_EQ(update_mime_info((home / "absent").c_str(), false, true, 0), B_ENTRY_NOT_FOUND);
}

TEST(NodeInfo, MiniIconsComeFromTheThemeOrAreDrawnWithoutOne)
{
	TestHome home;
	std::string folder = home.MakeFolder("f");
	std::string image = home.WriteFile("i.png", kPngStart);
	std::vector<uint8> themedFolder = MiniIcon(folder);
	std::vector<uint8> themedImage = MiniIcon(image);
	EXPECT_GT(Opaque(themedFolder), 40u);
	EXPECT_GT(Opaque(themedImage), 40u);
	EXPECT_NE(themedFolder, themedImage);

	// No icon theme anywhere: the kit draws its own, still telling folders from files.
	setenv("XDG_DATA_DIRS", (home / "empty").c_str(), 1);
	// Nothing created the folder "empty", so the search through XDG_DATA_DIRS finds no theme.
	std::vector<uint8> drawnFolder = MiniIcon(folder);
	std::vector<uint8> drawnImage = MiniIcon(image);
	unsetenv("XDG_DATA_DIRS");
	EXPECT_GT(Opaque(drawnFolder), 40u);
	EXPECT_GT(Opaque(drawnImage), 40u);
	EXPECT_NE(drawnFolder, drawnImage);
	// A difference from the themed icon proves that the changed variable took effect and no
	// earlier result was handed out again.
	EXPECT_NE(drawnFolder, themedFolder);
}
