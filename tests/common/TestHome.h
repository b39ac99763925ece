// A private home for one test: a fresh temporary folder set as HOME and every XDG folder below it, removed
// again at the end. Tests never touch the user's real files.
#ifndef TEST_HOME_H
#define TEST_HOME_H

#include <string>

class TestHome {
public:
	TestHome();
	~TestHome();

	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& relative) const { return fPath + "/" + relative; }

	// Writes a file (creating folders on the way) and returns its path.
	std::string WriteFile(const std::string& relative, const std::string& content) const;
	std::string MakeFolder(const std::string& relative) const;
	static std::string ReadFile(const std::string& path);

private:
	std::string fPath;
};

#endif
