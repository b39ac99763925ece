// Every format but JPEG and TGA writing goes through Qt's image I/O and its format plug-ins (PNG, GIF, BMP,
// TIFF, WebP, TGA, PPM/PGM/PBM, ICO). Qt's QImage::Format_ARGB32 has the platform's B_RGBA32 memory order on a
// little-endian machine (blue, green, red, alpha), so rows copy over unchanged.
#include "translation/private/ImageCodec.h"

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QIODevice>
#include <QLoggingCategory>

#include <dlfcn.h>
#include <limits.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace BPrivate {

namespace {

// A QIODevice over a BPositionIO, starting at the stream's position when it was made. Unbuffered, so that
// the stream's position is always the device's.
class PositionIODevice : public QIODevice {
public:
	explicit PositionIODevice(BPositionIO* io) : fIO(io), fBase(io->Position()), fPosition(0) {}

	bool isSequential() const override { return false; }

	qint64 size() const override
	{
		off_t size = 0;
		if (fIO->GetSize(&size) != B_OK || size < fBase)
			return 0;
		return size - fBase;
	}

	bool seek(qint64 position) override
	{
		if (position < 0 || !QIODevice::seek(position))
			return false;
		fPosition = position;
		return true;
	}

protected:
	qint64 readData(char* data, qint64 maxSize) override
	{
		ssize_t read = fIO->ReadAt(fBase + fPosition, data, size_t(maxSize));
		if (read < 0)
			return -1;
		fPosition += read;
		return read;
	}

	qint64 writeData(const char* data, qint64 length) override
	{
		ssize_t written = fIO->WriteAt(fBase + fPosition, data, size_t(length));
		if (written < 0)
			return -1;
		fPosition += written;
		fIO->Seek(fBase + fPosition, SEEK_SET);
		return written;
	}

private:
	BPositionIO* fIO;
	off_t fBase;
	qint64 fPosition;
};

// Installed on whichever thread decodes first, read on every thread that creates a logging category.
std::atomic<QLoggingCategory::CategoryFilter> sPreviousFilter{nullptr};

// Damaged files are an ordinary input: their failures are results, not messages on the terminal.
void quiet_image_io(QLoggingCategory* category)
{
	if (qstrncmp(category->categoryName(), "qt.gui.imageio", 14) == 0) {
		category->setEnabled(QtDebugMsg, false);
		category->setEnabled(QtInfoMsg, false);
		category->setEnabled(QtWarningMsg, false);
	} else if (QLoggingCategory::CategoryFilter previous = sPreviousFilter.load()) {
		previous(category);
	}
}

void prepare_qt()
{
	static std::once_flag once;
	std::call_once(once, [] { sPreviousFilter = QLoggingCategory::installFilter(quiet_image_io); });
	// Qt refuses images above 128 MB by default; the kit's own pixel limit is the one that counts, and Qt's
	// follows it: only Qt knows the size a GIF's frames are drawn on before it allocates that canvas.
	static std::atomic<uint64> sLimitGiven{0};
	uint64 limit = decode_pixel_limit();
	if (sLimitGiven.exchange(limit) != limit)
		QImageReader::setAllocationLimit(int(std::min<uint64>(limit * 4 / (1024 * 1024) + 64, INT_MAX)));
}

// libtiff, loaded with Qt's TIFF plug-in, prints every warning and error about a damaged file to the
// terminal; its handlers are switched off once the plug-in has loaded it (it still reports them to Qt).
void quiet_libtiff()
{
	static std::once_flag once;
	std::call_once(once, [] {
		void* library = dlopen("libtiff.so.6", RTLD_NOW | RTLD_NOLOAD);
		if (library == nullptr)
			return;
		typedef void* (*SetHandler)(void*);
		for (const char* name : {"TIFFSetWarningHandler", "TIFFSetErrorHandler"}) {
			if (SetHandler set = reinterpret_cast<SetHandler>(dlsym(library, name)))
				set(nullptr);
		}
		dlclose(library);
	});
}

} // namespace

status_t qt_decode(BPositionIO* source, const char* format, RasterSink& sink, DecodeResult* result)
{
	prepare_qt();
	PositionIODevice device(source);
	if (!device.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
		return B_IO_ERROR;
	QImageReader reader(&device, format);
	reader.setAutoTransform(true);
	if (qstrcmp(format, "tiff") == 0) {
		// Loads the plug-in (and libtiff) without parsing anything yet.
		(void)reader.canRead();
		quiet_libtiff();
	}
	QSize size = reader.size();
	if (size.isValid() && !image_size_allowed(size.width(), size.height()))
		return B_NO_MEMORY;

	// Decoded straight into the destination when the plug-in fills an image it is handed (Qt's readers reuse
	// one of the right size and format): a large picture is then neither held twice nor copied.
	QImage image;
	QImage::Format format32 = reader.imageFormat();
	bool single = qstrcmp(format, "ico") != 0 && reader.transformation() == QImageIOHandler::TransformationNone;
	if (single && size.isValid() && (format32 == QImage::Format_ARGB32 || format32 == QImage::Format_RGB32)) {
		size_t bpr;
		uint8* bits = sink.Begin(size.width(), size.height(), &bpr);
		if (bits == nullptr)
			return B_NO_MEMORY;
		QImage target(bits, size.width(), size.height(), qsizetype(bpr), format32);
		if (!reader.read(&target) || target.isNull())
			return B_NO_TRANSLATOR;
		if (target.constBits() == bits && target.size() == size && target.format() == format32) {
			if (format32 == QImage::Format_RGB32) {
				for (int y = 0; y < size.height(); y++) {
					uint8* row = bits + size_t(y) * bpr;
					for (size_t x = 3; x < size_t(size.width()) * 4; x += 4)
						row[x] = 255;
				}
			}
			result->fullWidth = size.width();
			result->fullHeight = size.height();
			return B_OK;
		}
		image = target;
	} else if (!reader.read(&image) || image.isNull()) {
		return B_NO_TRANSLATOR;
	}
	// An icon file holds one image per size; users want the largest.
	for (int i = 1; qstrcmp(format, "ico") == 0 && i < reader.imageCount() && reader.jumpToImage(i); i++) {
		QImage other;
		if (reader.read(&other) && !other.isNull() && image_size_allowed(other.width(), other.height())
			&& qint64(other.width()) * other.height() > qint64(image.width()) * image.height())
			image = other;
	}
	if (!image_size_allowed(image.width(), image.height()))
		return B_NO_MEMORY;
	if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32) {
		image.convertTo(QImage::Format_ARGB32);
		if (image.isNull())
			return B_NO_MEMORY;
	}
	bool opaque = image.format() == QImage::Format_RGB32;

	size_t bpr;
	uint8* bits = sink.Begin(image.width(), image.height(), &bpr);
	if (bits == nullptr)
		return B_NO_MEMORY;
	size_t rowBytes = size_t(image.width()) * 4;
	for (int y = 0; y < image.height(); y++) {
		uint8* row = bits + size_t(y) * bpr;
		memcpy(row, image.constScanLine(y), rowBytes);
		if (opaque) {
			// Qt promises 0xff there, but a plug-in's row may say otherwise; the bitmap's alpha must be true.
			for (size_t x = 3; x < rowBytes; x += 4)
				row[x] = 255;
		}
	}
	result->fullWidth = image.width();
	result->fullHeight = image.height();
	return B_OK;
}

status_t qt_encode(const PixelView& pixels, const char* format, int quality, BPositionIO* destination)
{
	if (pixels.bits == nullptr || pixels.width <= 0 || pixels.height <= 0)
		return B_BAD_VALUE;
	prepare_qt();
	// Wraps the caller's pixels; nothing is copied unless the writer converts.
	QImage image(pixels.bits, pixels.width, pixels.height, qsizetype(pixels.bytesPerRow),
		pixels.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
	PositionIODevice device(destination);
	if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
		return B_IO_ERROR;
	QImageWriter writer(&device, format);
	if (quality >= 0)
		writer.setQuality(quality);
	// LZW: lossless, and what every TIFF reader knows.
	if (qstrcmp(format, "tiff") == 0)
		writer.setCompression(1);
	if (!writer.write(image))
		return writer.error() == QImageWriter::DeviceError ? status_t(B_IO_ERROR) : status_t(B_NO_TRANSLATOR);
	return B_OK;
}

} // namespace BPrivate
