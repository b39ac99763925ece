/*
 * Keeps a mutex-guarded mirror of the system clipboard's text, so that a read copies a string
 * instead of calling into Qt. The first Set or Get made while a QGuiApplication exists arranges
 * the connection on the display thread, which refreshes the mirror from then on. Set writes the
 * mirror first and publishes to Qt afterwards, directly or by posting, so a Get need not wait for
 * the publishing.
 */
#include "Clipboard.h"

#include "../display/DisplayServer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>

#include <mutex>

namespace clipboard_text {

namespace {

std::mutex sLock;
std::string sMirror;
bool sConnected = false;
// Set by Set(): the mirror is then newer than what the system clipboard held when the kit connected.
bool sSetLocally = false;

// Runs on the display thread: fill the mirror now and on every later change.
void ConnectOnDisplayThread()
{
	QClipboard* clipboard = QGuiApplication::clipboard();
	if (clipboard == nullptr)
		return;
	auto refresh = [clipboard]() {
		// Qt is asked before sLock is taken, so the mutex is held just for the assignment.
		std::string text = clipboard->text().toStdString();
		std::lock_guard<std::mutex> lock(sLock);
		sMirror = text;
	};
	QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, refresh);
	std::string text = clipboard->text().toStdString();
	std::lock_guard<std::mutex> lock(sLock);
	if (!sSetLocally)
		sMirror = text;
}

void EnsureConnected()
{
	// Without a GUI application nothing is marked as connected, and a later call tries again.
	QCoreApplication* app = QCoreApplication::instance();
	if (app == nullptr || qobject_cast<QGuiApplication*>(app) == nullptr)
		return;
	{
		std::lock_guard<std::mutex> lock(sLock);
		if (sConnected)
			return;
		// Marked before the connection is made, so that a second caller does not queue another
		// one.
		sConnected = true;
	}
	if (QThread::currentThread() == app->thread())
		ConnectOnDisplayThread();
	else if (!display_server::Post(&ConnectOnDisplayThread))
		QMetaObject::invokeMethod(app, &ConnectOnDisplayThread, Qt::QueuedConnection);
}

}

void Set(const std::string& text)
{
	EnsureConnected();
	{
		std::lock_guard<std::mutex> lock(sLock);
		sMirror = text;
		sSetLocally = true;
	}
	QCoreApplication* app = QCoreApplication::instance();
	if (app == nullptr || qobject_cast<QGuiApplication*>(app) == nullptr)
		return;
	QString value = QString::fromStdString(text);
	auto publish = [value]() {
		if (QClipboard* clipboard = QGuiApplication::clipboard())
			clipboard->setText(value);
	};
	if (QThread::currentThread() == app->thread())
		publish();
	else if (!display_server::Post(publish))
		QMetaObject::invokeMethod(app, publish, Qt::QueuedConnection);
}

std::string Get()
{
	EnsureConnected();
	std::lock_guard<std::mutex> lock(sLock);
	return sMirror;
}

}
