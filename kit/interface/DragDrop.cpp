// Drag and drop: DragMessage inside the program, drops from other programs (B_SIMPLE_DATA with "refs", see
// NativeWindow), and the drop itself, which hands the message to the view under the pointer.
#include <Bitmap.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include "app/private/LockCheck.h"
#include "app/private/MessageDelivery.h"
#include "display/DisplayServer.h"
#include "display/PixelFormat.h"
#include "display/WindowData.h"

#include <EntryRef.h>

#include <QImage>
#include <QPainter>
#include <QUrl>

#include <math.h>

BView* window_view_at(BView* top, BPoint where);

namespace {

// Delivers a dropped message to the view under a point of a window (window coordinates).
void DeliverDrop(BWindow* window, BMessage* message, BPoint windowWhere, BPoint screenWhere, BPoint offset)
{
	BView* target = window_view_at(BWindow::Private::TopView(window), windowWhere);
	BMessage::Private::SetDropped(message, screenWhere, offset);
	if (target == BWindow::Private::TopView(window))
		window->PostMessage(message, window);
	else
		window->PostMessage(message, target);
}

}

namespace {

// Starts a drag inside the program: the window carries the message while the buttons are held, and the
// display server shows image under the pointer, grabbed at hotSpot.
void StartDrag(BView* view, BMessage* message, const QImage& image, BPoint hotSpot, BHandler* replyTo)
{
	BWindow* window = view->Window();
	if (message == NULL || window == NULL)
		return;
	BWindow::Data* data = window_private::DataOf(window);
	data->dragMessage = std::make_unique<BMessage>(*message);
	if (replyTo != NULL)
		data->dragMessage->AddMessenger("be:reply_to", BMessenger(replyTo));
	data->dragMessage->AddPoint("be:drag_offset", hotSpot);
	data->dragging = true;
	if (data->link && !image.isNull()) {
		BPoint screen = window->ConvertToScreen(data->lastMouse);
		QPoint at(static_cast<int>(screen.x), static_cast<int>(screen.y));
		QPoint spot(static_cast<int>(hotSpot.x), static_cast<int>(hotSpot.y));
		display_server::Post([image, at, spot] { display_server::ShowDragImage(image, spot, at); });
	}
}

void EndDragImage()
{
	display_server::Post([] { display_server::HideDragImage(); });
}

}

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo)
{
	KIT_CHECK_LOCK(fWindow);
	if (fWindow == NULL || !dragRect.IsValid())
		return;
	// The platform shows the rectangle's outline while dragging.
	int width = qMin(dragRect.IntegerWidth() + 1, 2048), height = qMin(dragRect.IntegerHeight() + 1, 2048);
	QImage outline(width, height, QImage::Format_ARGB32);
	outline.fill(Qt::transparent);
	{
		QPainter painter(&outline);
		painter.setPen(QColor(0, 0, 0, 200));
		painter.drawRect(0, 0, width - 1, height - 1);
	}
	BPoint where = window_private::DataOf(fWindow)->lastMouse;
	QPointF offset = window_private::ViewToWindowOffset(this);
	BPoint local(where.x - static_cast<float>(offset.x()), where.y - static_cast<float>(offset.y()));
	StartDrag(this, message, outline, local - dragRect.LeftTop(), replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* image, BPoint offset, BHandler* replyTo)
{
	DragMessage(message, image, B_OP_COPY, offset, replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* image, drawing_mode dragMode, BPoint offset, BHandler* replyTo)
{
	KIT_CHECK_LOCK(fWindow);
	// The view owns the image; the display server gets a copy of its pixels.
	QImage picture;
	if (image != NULL && image->InitCheck() == B_OK) {
		int width = image->Bounds().IntegerWidth() + 1, height = image->BitsLength() / image->BytesPerRow();
		picture = QImage(width, height, QImage::Format_ARGB32);
		for (int y = 0; y < height; y++) {
			pixel_format::ConvertRow(image->ColorSpace(),
				static_cast<const uint8*>(image->Bits()) + y * image->BytesPerRow(), 0, B_RGBA32,
				picture.scanLine(y), 0, width);
		}
		if (dragMode == B_OP_BLEND) {
			// Half see-through, as the platform shows blended drag images.
			QImage faded(picture.size(), QImage::Format_ARGB32);
			faded.fill(Qt::transparent);
			QPainter painter(&faded);
			painter.setOpacity(0.5);
			painter.drawImage(0, 0, picture);
			painter.end();
			picture = faded;
		}
	}
	delete image;
	StartDrag(this, message, picture, offset, replyTo);
}

// While the buttons are held after DragMessage, every move carries the drag to the views under the
// pointer. Called from the window's mouse handling and for drags from other programs.
namespace {

// Whether a screen point lies on one of the program's shown windows (their geometry as the display server
// last saw it; no other window is locked).
bool OnProgramWindow(BPoint screen)
{
	QPoint point(static_cast<int>(floorf(screen.x)), static_cast<int>(floorf(screen.y)));
	for (const WindowLinkRef& link : display_server::Links()) {
		if (!link->shown)
			continue;
		std::lock_guard<std::mutex> guard(link->mutex);
		if (link->geometry.contains(point))
			return true;
	}
	return false;
}

}

void window_drag_moved(BWindow* window, BMessage* message)
{
	if (message->what == B_MOUSE_MOVED) {
		// A drag of files that leaves the program's windows becomes a drag of the desktop, so that file
		// managers and editors can take the files (text/uri-list).
		BWindow::Data* data = window_private::DataOf(window);
		BPoint where;
		if (!data->dragging || !data->dragMessage || !data->link
			|| message->FindPoint("be:window_where", &where) != B_OK)
			return;
		BPoint screen = window->ConvertToScreen(where);
		QPoint at(static_cast<int>(screen.x), static_cast<int>(screen.y));
		display_server::Post([at] { display_server::MoveDragImage(at); });
		if (window->Bounds().Contains(where) || OnProgramWindow(screen))
			return;
		QList<QUrl> urls;
		entry_ref ref;
		for (int32 i = 0; data->dragMessage->FindRef("refs", i, &ref) == B_OK; i++) {
			if (ref._Path() != NULL)
				urls << QUrl::fromLocalFile(QString::fromUtf8(ref._Path()));
		}
		if (urls.isEmpty())
			return;
		data->dragging = false;
		data->dragMessage.reset();
		EndDragImage();
		WindowLinkRef link = data->link;
		display_server::Post([link, urls] { display_server::StartDesktopDrag(link, urls); });
		return;
	}
	if (message->what != kMsgDragTrack)
		return;
	bool drop = false;
	message->FindBool("be:drop", &drop);
	if (!drop)
		return;
	BMessage dropped;
	if (message->FindMessage("be:message", &dropped) != B_OK)
		return;
	BPoint where, screen;
	message->FindPoint("be:window_where", &where);
	message->FindPoint("screen_where", &screen);
	DeliverDrop(window, &dropped, where, screen, BPoint(0, 0));
}

// The buttons went up during a drag: the message goes to the view under the pointer, in whichever of the
// program's windows that is.
void window_drag_released(BWindow* window, BPoint where)
{
	BWindow::Data* data = window_private::DataOf(window);
	data->dragging = false;
	EndDragImage();
	std::unique_ptr<BMessage> message = std::move(data->dragMessage);
	if (!message)
		return;
	BPoint offset(0, 0);
	message->FindPoint("be:drag_offset", &offset);
	message->RemoveName("be:drag_offset");
	BPoint screen = window->ConvertToScreen(where);
	if (window->Bounds().Contains(where)) {
		DeliverDrop(window, message.get(), where, screen, offset);
		return;
	}
	// Another window of the program: find it under the pointer and let it deliver (its own lock and thread).
	// Never lock another window from here: its geometry comes from what the display server saw.
	for (const WindowLinkRef& link : display_server::Links()) {
		if (link == data->link || !link->shown)
			continue;
		QRect geometry;
		{
			std::lock_guard<std::mutex> guard(link->mutex);
			geometry = link->geometry;
		}
		QPoint point(static_cast<int>(screen.x), static_cast<int>(screen.y));
		if (!geometry.contains(point))
			continue;
		BMessage track(kMsgDragTrack);
		track.AddBool("be:drop", true);
		track.AddMessage("be:message", message.get());
		track.AddPoint("screen_where", screen);
		track.AddPoint("be:window_where", BPoint(point.x() - geometry.left(), point.y() - geometry.top()));
		link->target.SendMessage(&track);
		return;
	}
}
