// A second file system for one test: a small memory file system mounted in a folder of the test's private
// home, unmounted again at the end. Tests that need an entry on another volume (a volume's own trash, a move
// that cannot rename, a volume that keeps no cache) use it instead of a real system folder such as /dev/shm.
//
// Mounting needs root (CI runs as root). Test programs that use it enter a mount namespace of their own before
// any thread starts, so a mount never outlives the program, even one that is killed.
#ifndef TEST_VOLUME_H
#define TEST_VOLUME_H

#include <string>

class TestHome;

class TestVolume {
public:
	TestVolume(const TestHome& home, const std::string& relative = "volume");
	~TestVolume();

	// False when this process may not mount; Why() tells why (for GTEST_SKIP).
	bool Mounted() const { return fMounted; }
	const std::string& Why() const { return fWhy; }
	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& relative) const { return fPath + "/" + relative; }

private:
	std::string fPath;
	std::string fWhy;
	bool fMounted = false;
};

#endif
