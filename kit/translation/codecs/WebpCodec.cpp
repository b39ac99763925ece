// WebP through libwebp directly: it decodes straight into blue-green-red-alpha rows, and its scaler reduces a
// large image while decoding, so that a thumbnail costs a fraction of a full decode. Animated files are left
// to Qt's reader, which hands back their first frame.
#include "translation/private/ImageCodec.h"

#include <string.h>

#include <memory>
#include <new>
#include <vector>

#include <webp/decode.h>
#include <webp/encode.h>

namespace BPrivate {

namespace {

// A WebP file is decoded from memory; anything larger than this is no image a user keeps.
constexpr off_t kMaxFileSize = off_t(512) * 1024 * 1024;

status_t ReadWhole(BPositionIO* source, std::vector<uint8>* data)
{
	off_t start = source->Position();
	off_t size = 0;
	if (source->GetSize(&size) == B_OK && size >= start) {
		if (size - start > kMaxFileSize)
			return B_NO_MEMORY;
		try {
			data->resize(size_t(size - start));
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
		ssize_t read = source->ReadAt(start, data->data(), data->size());
		if (read < 0)
			return read;
		data->resize(size_t(read));
		source->Seek(start + read, SEEK_SET);
		return B_OK;
	}
	// A stream without a size: read it in blocks.
	uint8 block[65536];
	while (true) {
		ssize_t read = source->Read(block, sizeof(block));
		if (read < 0)
			return read;
		if (read == 0)
			return B_OK;
		if (off_t(data->size()) + read > kMaxFileSize)
			return B_NO_MEMORY;
		data->insert(data->end(), block, block + read);
	}
}

struct Decoder {
	WebPDecoderConfig config;
	WebPIDecoder* incremental = nullptr;

	Decoder() { WebPInitDecoderConfig(&config); }
	~Decoder()
	{
		if (incremental != nullptr)
			WebPIDelete(incremental);
		WebPFreeDecBuffer(&config.output);
	}
};

} // namespace

status_t webp_decode(BPositionIO* source, const DecodeOptions& options, RasterSink& sink, DecodeResult* result)
{
	off_t start = source->Position();
	std::vector<uint8> data;
	status_t status = ReadWhole(source, &data);
	if (status != B_OK)
		return status;

	auto decoder = std::make_unique<Decoder>();
	WebPDecoderConfig& config = decoder->config;
	if (WebPGetFeatures(data.data(), data.size(), &config.input) != VP8_STATUS_OK)
		return B_NO_TRANSLATOR;
	if (config.input.has_animation) {
		source->Seek(start, SEEK_SET);
		return qt_decode(source, "webp", sink, result);
	}
	int32 width = config.input.width;
	int32 height = config.input.height;
	if (width <= 0 || height <= 0)
		return B_NO_TRANSLATOR;
	if (!image_size_allowed(width, height)
		|| (options.pixelLimit > 0 && uint64(width) * uint64(height) > options.pixelLimit))
		return B_NO_MEMORY;
	result->fullWidth = width;
	result->fullHeight = height;

	// Reduced, the longer side is exactly the asked minimum; the scaler averages areas, so the result is as
	// sharp as a full decode scaled down afterwards.
	int32 outWidth = width;
	int32 outHeight = height;
	int32 longer = width > height ? width : height;
	if (options.minimumSide > 0 && longer > options.minimumSide) {
		double factor = double(options.minimumSide) / longer;
		outWidth = width >= height ? options.minimumSide : int32(width * factor + 0.999);
		outHeight = height > width ? options.minimumSide : int32(height * factor + 0.999);
		if (outWidth < 1)
			outWidth = 1;
		if (outHeight < 1)
			outHeight = 1;
		config.options.use_scaling = 1;
		config.options.scaled_width = outWidth;
		config.options.scaled_height = outHeight;
	}

	size_t bytesPerRow = 0;
	uint8* bits = sink.Begin(outWidth, outHeight, &bytesPerRow);
	if (bits == nullptr)
		return B_NO_MEMORY;
	config.output.colorspace = MODE_BGRA;
	config.output.is_external_memory = 1;
	config.output.u.RGBA.rgba = bits;
	config.output.u.RGBA.stride = int(bytesPerRow);
	config.output.u.RGBA.size = bytesPerRow * size_t(outHeight);

	// Incrementally, so that a file that ends early still shows the rows it holds.
	decoder->incremental = WebPIDecode(nullptr, 0, &config);
	if (decoder->incremental == nullptr)
		return B_NO_MEMORY;
	VP8StatusCode code = WebPIUpdate(decoder->incremental, data.data(), data.size());
	if (code == VP8_STATUS_OK)
		return B_OK;
	int lastRow = 0;
	if ((code == VP8_STATUS_SUSPENDED || code == VP8_STATUS_NOT_ENOUGH_DATA)
		&& WebPIDecGetRGB(decoder->incremental, &lastRow, nullptr, nullptr, nullptr) != nullptr && lastRow > 0) {
		result->partial = true;
		return B_OK;
	}
	// Nothing decoded: the sink's memory is still zero, but there is no image to give.
	if (code == VP8_STATUS_OUT_OF_MEMORY)
		return B_NO_MEMORY;
	return B_NO_TRANSLATOR;
}

namespace {

int write_to_stream(const uint8_t* data, size_t size, const WebPPicture* picture)
{
	BPositionIO* io = static_cast<BPositionIO*>(picture->custom_ptr);
	while (size > 0) {
		ssize_t written = io->Write(data, size);
		if (written <= 0)
			return 0;
		data += written;
		size -= size_t(written);
	}
	return 1;
}

} // namespace

status_t webp_encode(const PixelView& pixels, int quality, BPositionIO* destination)
{
	if (pixels.bits == nullptr || pixels.width <= 0 || pixels.height <= 0 || pixels.width > WEBP_MAX_DIMENSION
		|| pixels.height > WEBP_MAX_DIMENSION)
		return B_BAD_VALUE;
	WebPConfig config;
	if (!WebPConfigInit(&config))
		return B_ERROR;
	if (quality < 0)
		quality = 90;
	// As with Qt's writer, the top quality means lossless.
	if (quality >= 100) {
		config.lossless = 1;
		config.quality = 70;
	} else {
		config.quality = float(quality < 1 ? 1 : quality);
	}
	WebPPicture picture;
	if (!WebPPictureInit(&picture))
		return B_ERROR;
	picture.use_argb = 1;
	picture.width = pixels.width;
	picture.height = pixels.height;
	int imported = pixels.alpha
		? WebPPictureImportBGRA(&picture, pixels.bits, int(pixels.bytesPerRow))
		: WebPPictureImportBGRX(&picture, pixels.bits, int(pixels.bytesPerRow));
	if (!imported) {
		WebPPictureFree(&picture);
		return B_NO_MEMORY;
	}
	picture.writer = write_to_stream;
	picture.custom_ptr = destination;
	int encoded = WebPEncode(&config, &picture);
	WebPEncodingError error = picture.error_code;
	WebPPictureFree(&picture);
	if (encoded)
		return B_OK;
	return error == VP8_ENC_ERROR_OUT_OF_MEMORY ? B_NO_MEMORY : B_IO_ERROR;
}

} // namespace BPrivate
