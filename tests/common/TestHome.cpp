#include "TestHome.h"

#include <app/private/LockCheck.h>

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TestHome::TestHome()
{
	std::string pattern = (fs::temp_directory_path() / "pictavo-test-XXXXXX").string();
	if (mkdtemp(pattern.data()) == nullptr)
		throw std::runtime_error("cannot create a private home");
	fPath = pattern;
	setenv("HOME", fPath.c_str(), 1);
	setenv("XDG_CONFIG_HOME", (fPath + "/.config").c_str(), 1);
	setenv("XDG_DATA_HOME", (fPath + "/.local/share").c_str(), 1);
	setenv("XDG_CACHE_HOME", (fPath + "/.cache").c_str(), 1);
	setenv("XDG_STATE_HOME", (fPath + "/.local/state").c_str(), 1);
	setenv("XDG_RUNTIME_DIR", (fPath + "/.runtime").c_str(), 1);
	for (const char* folder : {".config", ".local/share", ".cache", ".local/state", ".runtime", "Desktop"})
		fs::create_directories(fPath + "/" + folder);
	fs::permissions(fPath + "/.runtime", fs::perms::owner_all, fs::perm_options::replace);
	// A call made without the lock it needs fails the test (debug and sanitizer builds check).
	if (!BPrivate::lock_check_action_from_environment())
		BPrivate::set_lock_check_action(BPrivate::B_LOCK_CHECK_ABORT);
}

TestHome::~TestHome()
{
	std::error_code ignored;
	// Tests may leave read-only files behind; give them back before removing.
	for (auto it = fs::recursive_directory_iterator(fPath, ignored); it != fs::recursive_directory_iterator();
		 it.increment(ignored)) {
		fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
	}
	// Everything of the program under test has ended by now. Whatever still writes here outlived its test:
	// say what it left instead of hiding it.
	fs::remove_all(fPath, ignored);
	if (fs::exists(fPath, ignored)) {
		std::string left;
		for (auto it = fs::recursive_directory_iterator(fPath, ignored); it != fs::recursive_directory_iterator();
			 it.increment(ignored))
			left += "\n  " + it->path().string();
		ADD_FAILURE() << "something still wrote into the private home after the test:" << left;
		fs::remove_all(fPath, ignored);
	}
}

std::string TestHome::WriteFile(const std::string& relative, const std::string& content) const
{
	fs::path path = fs::path(fPath) / relative;
	fs::create_directories(path.parent_path());
	std::ofstream out(path, std::ios::binary);
	out << content;
	return path.string();
}

std::string TestHome::MakeFolder(const std::string& relative) const
{
	fs::path path = fs::path(fPath) / relative;
	fs::create_directories(path);
	return path.string();
}

std::string TestHome::ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream content;
	content << in.rdbuf();
	return content.str();
}
