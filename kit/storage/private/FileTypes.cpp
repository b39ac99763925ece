/*
 * Finds the MIME type of a file and paints the icon for a type into a caller's pixel buffer. An
 * icon request goes through a process-wide cache, then through a list of icon names from specific
 * to generic, each searched in the theme folders, and ends at a picture drawn here when no theme
 * file loads. The environment is read again on each request, because the theme folders form part
 * of the cache key. The finished square icon is centred on a transparent canvas and copied out row
 * by row.
 */
#include "FileTypes.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPainter>
#include <QPainterPath>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <vector>

namespace BPrivate::Storage {

namespace {

// Gives the theme folders in search order: every Adwaita folder comes before the first hicolor
// one, and within a theme the user's folders come before the system's.
std::vector<std::string> IconThemeFolders()
{
	std::vector<std::string> data;
	const char* home = getenv("HOME");
	const char* dataHome = getenv("XDG_DATA_HOME");
	// A relative XDG_DATA_HOME is ignored and the folder under HOME takes its place.
	if (dataHome != nullptr && dataHome[0] == '/')
		data.push_back(dataHome);
	else if (home != nullptr)
		data.push_back(std::string(home) + "/.local/share");
	const char* dataDirs = getenv("XDG_DATA_DIRS");
	std::string dirs = dataDirs != nullptr && dataDirs[0] != '\0' ? dataDirs : "/usr/local/share:/usr/share";
	// Splits at colons and skips empty or relative parts. With "/a::/b" the parts start at 0, 3
	// and 4; the middle one is empty, and start then becomes 7, past the size of 6, which ends the
	// loop.
	for (size_t start = 0; start <= dirs.size();) {
		size_t end = dirs.find(':', start);
		if (end == std::string::npos)
			end = dirs.size();
		if (end > start && dirs[start] == '/')
			data.push_back(dirs.substr(start, end - start));
		start = end + 1;
	}
	std::vector<std::string> themes;
	for (const char* theme : {"Adwaita", "hicolor"}) {
		if (home != nullptr)
			themes.push_back(std::string(home) + "/.icons/" + theme);
		for (const std::string& folder : data)
			themes.push_back(folder + "/icons/" + theme);
	}
	return themes;
}

// A theme's PNG for the name, at the wanted size or the nearest larger one, scaled.
QImage ThemeIcon(const std::string& name, int size)
{
	static const int kSizes[] = {16, 22, 24, 32, 48, 64, 96, 128, 256};
	static const char* kContexts[] = {"places", "mimetypes", "devices", "legacy", "apps", "status"};
	for (const std::string& theme : IconThemeFolders()) {
		// The sizes ascend, so the first file that loads is the nearest fit within this theme
		// folder: a request for 20 tries 22, then 24. A request above 256 skips them all and
		// yields a null image.
		for (int candidate : kSizes) {
			if (candidate < size)
				continue;
			for (const char* context : kContexts) {
				std::string path = theme + "/" + std::to_string(candidate) + "x" + std::to_string(candidate) + "/"
					+ context + "/" + name + ".png";
				struct stat st;
				if (stat(path.c_str(), &st) != 0)
					continue;
				// A file that exists but does not decode is passed over like a missing one, and
				// the search goes on.
				QImage image(QString::fromStdString(path));
				if (image.isNull())
					continue;
				image = image.convertToFormat(QImage::Format_ARGB32);
				// Keeping the aspect ratio can leave one side shorter than size, which is why
				// RenderTypeIcon centres by the icon's real width and height.
				if (image.width() != size || image.height() != size)
					image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
				return image;
			}
		}
	}
	return QImage();
}

// The kit's own icons, for systems without an icon theme: a folder, or a page (with a picture on it for
// images).
QImage DrawnIcon(bool isFolder, bool isImage, int size)
{
	QImage image(size, size, QImage::Format_ARGB32);
	image.fill(Qt::transparent);
	QPainter painter(&image);
	painter.setRenderHint(QPainter::Antialiasing);
	// All shapes below are given on a 16 by 16 grid; at size 32 the factor is 2, so the folder
	// body's left edge at 1.5 lands on pixel 3.
	painter.scale(size / 16.0, size / 16.0);
	if (isFolder) {
		QPainterPath tab;
		tab.addRoundedRect(QRectF(1.5, 2.5, 6, 3), 1, 1);
		painter.setPen(QColor(150, 110, 30));
		painter.setBrush(QColor(220, 170, 60));
		painter.drawPath(tab);
		painter.setBrush(QColor(240, 200, 90));
		painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1, 1);
	} else {
		QPainterPath page;
		page.moveTo(3.5, 1.5);
		page.lineTo(10, 1.5);
		page.lineTo(12.5, 4);
		page.lineTo(12.5, 14.5);
		page.lineTo(3.5, 14.5);
		page.closeSubpath();
		painter.setPen(QColor(120, 120, 120));
		painter.setBrush(Qt::white);
		painter.drawPath(page);
		painter.drawLine(QPointF(10, 1.5), QPointF(10, 4));
		painter.drawLine(QPointF(10, 4), QPointF(12.5, 4));
		if (isImage) {
			painter.setPen(Qt::NoPen);
			painter.setBrush(QColor(110, 160, 220));
			painter.drawRect(QRectF(5, 6, 6, 4));
			painter.setBrush(QColor(90, 160, 80));
			painter.drawRect(QRectF(5, 10, 6, 3));
		}
	}
	painter.end();
	return image;
}

// The lock is held for the lookup and for the final store but not while files are read or drawn,
// so a slow theme search does not block other threads. Two threads that miss the same key both
// build the icon, and the later store replaces the earlier one.
QImage IconFor(const std::string& type, bool isFolder, bool isVolume, int size)
{
	static std::mutex lock;
	static std::map<std::string, QImage> cache;
	// The search path is part of the key: a change of XDG_DATA_DIRS (or HOME) may change the icons.
	std::string key = (isVolume ? "v:" : isFolder ? "d:" : "f:") + type + ":" + std::to_string(size);
	for (const std::string& folder : IconThemeFolders())
		key += ":" + folder;
	{
		std::lock_guard<std::mutex> guard(lock);
		auto found = cache.find(key);
		if (found != cache.end())
			return found->second;
	}
	std::vector<std::string> names;
	if (isVolume)
		names = {"drive-harddisk", "folder"};
	else if (isFolder)
		names = {"folder"};
	else {
		QMimeDatabase database;
		QMimeType mime = database.mimeTypeForName(QString::fromStdString(type));
		if (mime.isValid()) {
			names.push_back(mime.iconName().toStdString());
			names.push_back(mime.genericIconName().toStdString());
		}
		// The fallbacks follow the MIME database's own names, so a type the database does not know
		// still gets a picture or text icon from the theme.
		names.push_back(type.compare(0, 6, "image/") == 0 ? "image-x-generic" : "text-x-generic");
		names.push_back("application-x-generic");
		names.push_back("unknown");
	}
	QImage image;
	for (const std::string& name : names) {
		if (name.empty())
			continue;
		image = ThemeIcon(name, size);
		if (!image.isNull())
			break;
	}
	if (image.isNull())
		image = DrawnIcon(isFolder || isVolume, type.compare(0, 6, "image/") == 0, size);
	std::lock_guard<std::mutex> guard(lock);
	cache[key] = image;
	return image;
}

} // namespace

std::string DetectType(const char* path)
{
	QMimeDatabase database;
	QMimeType mime = database.mimeTypeForFile(QString::fromUtf8(path), QMimeDatabase::MatchDefault);
	// The default type is Qt's application/octet-stream, which says nothing about the file, so it
	// is reported as no type.
	if (!mime.isValid() || mime.isDefault())
		return std::string();
	return mime.name().toStdString();
}

void RenderTypeIcon(const std::string& type, bool isFolder, bool isVolume, int width, int height, uint8* pixels)
{
	// The icon is a square on the shorter side: for 48 by 32 it is 32 wide and starts at x = 8.
	int size = width < height ? width : height;
	QImage icon = IconFor(type, isFolder, isVolume, size);
	// Format_ARGB32 lies in memory as blue, green, red, alpha on little-endian machines: B_RGBA32 as is.
	QImage canvas(width, height, QImage::Format_ARGB32);
	// A new QImage holds uninitialised pixels, and the icon may not cover the whole canvas.
	canvas.fill(Qt::transparent);
	QPainter painter(&canvas);
	painter.drawImage((width - icon.width()) / 2, (height - icon.height()) / 2, icon);
	painter.end();
	// The caller's buffer must hold width * height * 4 bytes, with no padding between rows.
	for (int y = 0; y < height; y++)
		memcpy(pixels + static_cast<size_t>(y) * width * 4, canvas.constScanLine(y), static_cast<size_t>(width) * 4);
}

} // namespace BPrivate::Storage
