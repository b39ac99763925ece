// The written page in a real browser: Debian's Chromium, headless, opens a small checking page from disk that
// holds the gallery in a frame and reports every thumbnail's natural size and every link's target. File names
// hold spaces, quotes, '#', '%', '<', '&' and letters outside ASCII.
#include "GalleryFixture.h"
#include "GalleryWriter.h"

#include <TranslatorRoster.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

// Writes a gallery of awkwardly named images, then lets the browser, not the writer's own idea of
// escaping, judge its URLs. RunBrowser starts the process and leaves the final DOM in a file. The
// test cuts the report out of that DOM, undoes its encoding with PercentDecoded and compares plain
// paths with those on disk. The gallery must be complete before the checking page is written,
// since that page carries the gallery's URL in its frame.
extern char** environ;

using namespace gallery_test;

namespace {

const char* const kChromium = "/usr/bin/chromium";

// Runs the browser without a shell, its output into a file, and waits for it with a deadline.
bool RunBrowser(const std::vector<std::string>& arguments, const std::string& output, std::string* failure)
{
	// These pointers lead into the caller's strings, so arguments must stay unchanged until the
	// spawn returns.
	std::vector<char*> argv;
	for (const std::string& a : arguments)
		argv.push_back(const_cast<char*>(a.c_str()));
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	// Standard output is the dumped document, so messages go to a separate log, which is quoted if
	// the browser fails.
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (output + ".log").c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	// Its own process group, so that a browser past the deadline goes with all its helpers.
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
	// Group 0 makes the child's group id equal its own pid, which is what lets kill(-pid) below
	// reach the whole group.
	posix_spawnattr_setpgroup(&attributes, 0);
	pid_t pid;
	int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	if (spawned != 0) {
		*failure = "cannot start " + arguments[0];
		return false;
	}
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
	int status = 0;
	while (waitpid(pid, &status, WNOHANG) == 0) {
		if (std::chrono::steady_clock::now() > deadline) {
			kill(-pid, SIGKILL);
			// Waits without WNOHANG to reap the killed child, so it does not remain as a zombie.
			waitpid(pid, &status, 0);
			*failure = "the browser did not finish in time";
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	// A browser ended by a signal has no exit status, hence WIFEXITED is asked first.
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		*failure = "the browser failed: " + TestHome::ReadFile(output + ".log");
		return false;
	}
	return true;
}

// Decodes in a single pass: "percent%2520kept" becomes "percent%20kept" and is not decoded again.
// Two characters must follow a '%', and they must be hex digits or std::stoi throws;
// encodeURIComponent in the checking page delivers exactly that. Bytes are appended singly, so
// "%C3%A9" gives the two UTF-8 bytes of one letter.
std::string PercentDecoded(const std::string& text)
{
	std::string decoded;
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] == '%' && i + 2 < text.size()) {
			decoded.push_back(char(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
			i += 2;
		} else {
			decoded.push_back(text[i]);
		}
	}
	return decoded;
}

// The checking page: waits for the frame (and with it every image) to load, then lists what it found, each
// path percent-encoded so that the dumped document carries it unchanged.
const char* const kCheckPage = R"(<!DOCTYPE html>
<html><body><pre id="result">pending</pre>
<iframe id="gallery" src="GALLERY"></iframe>
<script>
window.addEventListener("load", function () {
	var lines = [];
	var page = document.getElementById("gallery").contentDocument;
	if (!page) {
		lines.push("no-access");
	} else {
		var path = function (url) { return encodeURIComponent(decodeURIComponent(new URL(url).pathname)); };
		for (var image of page.images)
			lines.push("image " + image.naturalWidth + " " + image.naturalHeight + " " + path(image.src));
		for (var link of page.links)
			lines.push("link " + path(link.href));
		lines.push("cells " + page.querySelectorAll("td").length + " rows " + page.querySelectorAll("tr").length);
	}
	document.getElementById("result").textContent = lines.join("\n");
});
</script></body></html>
)";

}	// namespace

TEST_F(Gallery, EveryThumbnailLoadsAndEveryLinkNamesItsImageInChromium)
{
	if (access(kChromium, X_OK) != 0)
		GTEST_FAIL() << kChromium << " is not installed (scripts/packages.txt installs it)";
	std::vector<std::string> images = {
		Copy("photo_a.jpg", "with space.jpg"),
		Copy("photo_b.jpg", "quote\"d 'single'.jpg"),
		Copy("photo_a.jpg", "hash#and?query.jpg"),
		Copy("photo_b.jpg", "percent%20kept.jpg"),
		Copy("small.png", "<b>markup</b> & amp.png"),
		Copy("photo_a.jpg", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.jpg"),
		Copy("photo_b.jpg", "sub dir #1/plain.jpg"),
	};
	// Left unescaped in a URL, the '#' of this folder would start a fragment and cut the path
	// short.
	std::string out = home.MakeFolder("gal & lery #1");
	std::string page = out + "/index.html";
	std::unique_ptr<BMessage> list(ListOf(images));
	GalleryResult result = GalleryWriter(BTranslatorRoster::Default()).Write(list.get(), page.c_str());
	ASSERT_EQ(result.status, B_OK);
	ASSERT_EQ(result.cells, int32(images.size()));

	std::string check = std::string(kCheckPage);
	// The search is case-sensitive, so it passes over the frame's id "gallery" and replaces the
	// seven letters in src.
	check.replace(check.find("GALLERY"), 7, GalleryPage::FileURL(page));
	std::string checkPath = home.WriteFile("check.html", check);
	// Without file access the frame's contentDocument would be null, and the page would report
	// only "no-access". The profile lies in the test's home, apart from any the user has.
	std::vector<std::string> arguments = {kChromium, "--headless", "--disable-gpu", "--no-first-run",
		"--allow-file-access-from-files", "--user-data-dir=" + (home / "chromium"), "--virtual-time-budget=20000",
		"--dump-dom", GalleryPage::FileURL(checkPath)};
	// Chromium refuses to run as root with its sandbox on. The switch goes in at index 1 because
	// index 0 must remain the program's path.
	if (geteuid() == 0)
		arguments.insert(arguments.begin() + 1, "--no-sandbox");
	std::string failure;
	ASSERT_TRUE(RunBrowser(arguments, home / "dom.html", &failure)) << failure;

	std::string dom = TestHome::ReadFile(home / "dom.html");
	size_t start = dom.find("<pre id=\"result\">");
	size_t end = dom.find("</pre>");
	ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << dom;
	// 17 is the length of the opening pre tag searched for above.
	std::istringstream lines(dom.substr(start + 17, end - start - 17));
	std::vector<std::string> thumbnails, links;
	std::string kind, summary;
	std::string line;
	while (std::getline(lines, line)) {
		std::istringstream words(line);
		words >> kind;
		if (kind == "image") {
			int width = 0, height = 0;
			std::string path;
			words >> width >> height >> path;
			EXPECT_GT(width, 0) << "thumbnail " << PercentDecoded(path) << " did not load";
			EXPECT_GT(height, 0);
			thumbnails.push_back(PercentDecoded(path));
		} else if (kind == "link") {
			std::string path;
			words >> path;
			links.push_back(PercentDecoded(path));
		} else {
			// "no-access", or "pending" if the load handler never ran, also lands here and fails
			// the summary comparison.
			summary = line;
		}
	}
	// Seven images give exactly seven td elements over two rows, so the shorter row holds no
	// filler cells.
	EXPECT_EQ(summary, "cells 7 rows 2") << dom;
	EXPECT_EQ(links, images) << "every link names its image, in list order";
	for (const std::string& link : links)
		EXPECT_TRUE(fs::exists(link)) << link;
	// Must stop the test on a mismatch, as the loop below uses the index for both the thumbnail
	// and its expected name, tb0.jpg to tb6.jpg.
	ASSERT_EQ(thumbnails.size(), images.size());
	for (size_t i = 0; i < thumbnails.size(); i++)
		EXPECT_EQ(thumbnails[i], out + "/tb" + std::to_string(i) + ".jpg");
}
