// JPEG through libjpeg-turbo directly: it decodes straight into blue-green-red-alpha rows, and its DCT scaling
// (1/2, 1/4, 1/8) makes a thumbnail-sized decode of a large photo several times cheaper than a full one.
//
// libjpeg reports fatal errors through a callback that must not return; it jumps back with longjmp, so the
// functions below create no C++ objects with destructors between setjmp and the end of decoding.
#include "translation/private/ImageCodec.h"

#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <jerror.h>
#include <jpeglib.h>

namespace BPrivate {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
// A progressive file with thousands of tiny scans would take minutes to decode; real files have about ten.
constexpr int kMaxScans = 1000;

struct ErrorManager {
	jpeg_error_mgr pub;
	jmp_buf jump;
	int warnings;
};

void error_exit(j_common_ptr info)
{
	longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void emit_message(j_common_ptr info, int level)
{
	// Negative levels are warnings about damaged data; libjpeg goes on and makes up what is missing.
	if (level < 0)
		reinterpret_cast<ErrorManager*>(info->err)->warnings++;
}

void output_message(j_common_ptr) {}

void progress_monitor(j_common_ptr info)
{
	if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
		ERREXIT(info, JERR_NOT_COMPILED);
}

struct Source {
	jpeg_source_mgr pub;
	BPositionIO* io;
	JOCTET buffer[kBufferSize];
	bool ended;
};

void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr info)
{
	Source* source = reinterpret_cast<Source*>(info->src);
	ssize_t read = source->ended ? 0 : source->io->Read(source->buffer, kBufferSize);
	if (read <= 0) {
		// The file ends early: hand libjpeg an end marker, so that it finishes with what it has.
		WARNMS(info, JWRN_JPEG_EOF);
		source->buffer[0] = 0xFF;
		source->buffer[1] = JPEG_EOI;
		read = 2;
		source->ended = true;
	}
	source->pub.next_input_byte = source->buffer;
	source->pub.bytes_in_buffer = size_t(read);
	return TRUE;
}

void skip_input_data(j_decompress_ptr info, long count)
{
	Source* source = reinterpret_cast<Source*>(info->src);
	if (count <= 0)
		return;
	if (size_t(count) <= source->pub.bytes_in_buffer) {
		source->pub.next_input_byte += count;
		source->pub.bytes_in_buffer -= size_t(count);
		return;
	}
	off_t rest = off_t(count) - off_t(source->pub.bytes_in_buffer);
	source->pub.bytes_in_buffer = 0;
	if (source->io->Seek(rest, SEEK_CUR) < 0)
		source->ended = true;
}

void term_source(j_decompress_ptr) {}

struct Destination {
	jpeg_destination_mgr pub;
	BPositionIO* io;
	JOCTET buffer[kBufferSize];
};

void init_destination(j_compress_ptr info)
{
	Destination* destination = reinterpret_cast<Destination*>(info->dest);
	destination->pub.next_output_byte = destination->buffer;
	destination->pub.free_in_buffer = kBufferSize;
}

boolean empty_output_buffer(j_compress_ptr info)
{
	Destination* destination = reinterpret_cast<Destination*>(info->dest);
	if (destination->io->WriteExactly(destination->buffer, kBufferSize) != B_OK)
		ERREXIT(info, JERR_FILE_WRITE);
	destination->pub.next_output_byte = destination->buffer;
	destination->pub.free_in_buffer = kBufferSize;
	return TRUE;
}

void term_destination(j_compress_ptr info)
{
	Destination* destination = reinterpret_cast<Destination*>(info->dest);
	size_t used = kBufferSize - destination->pub.free_in_buffer;
	if (used > 0 && destination->io->WriteExactly(destination->buffer, used) != B_OK)
		ERREXIT(info, JERR_FILE_WRITE);
}

int saved_orientation(j_decompress_ptr info)
{
	for (jpeg_saved_marker_ptr marker = info->marker_list; marker != nullptr; marker = marker->next) {
		if (marker->marker == JPEG_APP0 + 1) {
			int orientation = exif_orientation(marker->data, marker->data_length);
			if (orientation != 1)
				return orientation;
		}
	}
	return 1;
}

// Whether every component's DC coefficients are known to their last bit, once a scan is complete.
bool dc_complete(j_decompress_ptr info)
{
	if (info->coef_bits == nullptr)
		return false;
	for (int c = 0; c < info->num_components; c++)
		if (info->coef_bits[c][0] != 0)
			return false;
	return true;
}

// Adobe writes CMYK inverted; the result is blue, green, red, opaque.
void cmyk_to_bgra(const JSAMPLE* in, uint8* out, JDIMENSION width, bool inverted)
{
	for (JDIMENSION x = 0; x < width; x++, in += 4, out += 4) {
		unsigned c = in[0], m = in[1], y = in[2], k = in[3];
		if (!inverted) {
			c = 255 - c;
			m = 255 - m;
			y = 255 - y;
			k = 255 - k;
		}
		out[0] = uint8(y * k / 255);
		out[1] = uint8(m * k / 255);
		out[2] = uint8(c * k / 255);
		out[3] = 255;
	}
}

struct DecodeState {
	jpeg_decompress_struct info;
	ErrorManager error;
	jpeg_progress_mgr progress;
	Source source;
	// Where rows go: straight into the sink's memory, or into a scratch raster to be turned upright.
	uint8* rows;
	size_t bytesPerRow;
	JDIMENSION rowsDone;
	JSAMPLE* cmykRow;
	int orientation;
	bool started;
};

} // namespace

bool jpeg_sniff(const uint8* header, size_t length)
{
	return length >= 3 && header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF;
}

status_t jpeg_decode(BPositionIO* io, const DecodeOptions& options, RasterSink& sink, DecodeResult* result)
{
	// Everything with a destructor lives outside the jump's reach.
	std::unique_ptr<DecodeState> state(new (std::nothrow) DecodeState());
	if (!state)
		return B_NO_MEMORY;
	HeapRaster scratch;
	std::unique_ptr<JSAMPLE[]> cmykRow;

	DecodeState* s = state.get();
	s->info.err = jpeg_std_error(&s->error.pub);
	s->error.pub.error_exit = error_exit;
	s->error.pub.emit_message = emit_message;
	s->error.pub.output_message = output_message;
	s->error.warnings = 0;
	s->rows = nullptr;
	s->rowsDone = 0;
	s->orientation = 1;
	s->started = false;

	if (setjmp(s->error.jump) != 0) {
		// Damaged beyond what libjpeg makes up: keep the rows we have, if any.
		bool partial = s->started && s->rowsDone > 0;
		jpeg_destroy_decompress(&s->info);
		if (!partial)
			return B_NO_TRANSLATOR;
		if (s->orientation != 1 && scratch.Bits() != nullptr) {
			int32 width, height;
			oriented_size(s->orientation, scratch.Width(), scratch.Height(), &width, &height);
			size_t bpr;
			uint8* bits = sink.Begin(width, height, &bpr);
			if (bits == nullptr)
				return B_NO_MEMORY;
			apply_orientation(s->orientation, scratch.Bits(), scratch.Width(), scratch.Height(),
				scratch.BytesPerRow(), bits, bpr);
		}
		result->partial = true;
		return B_OK;
	}

	jpeg_create_decompress(&s->info);
	s->progress.progress_monitor = progress_monitor;
	s->info.progress = &s->progress;
	s->source.io = io;
	s->source.ended = false;
	s->source.pub.init_source = init_source;
	s->source.pub.fill_input_buffer = fill_input_buffer;
	s->source.pub.skip_input_data = skip_input_data;
	s->source.pub.resync_to_restart = jpeg_resync_to_restart;
	s->source.pub.term_source = term_source;
	s->source.pub.bytes_in_buffer = 0;
	s->source.pub.next_input_byte = nullptr;
	s->info.src = &s->source.pub;
	jpeg_save_markers(&s->info, JPEG_APP0 + 1, 0xFFFF);

	if (jpeg_read_header(&s->info, TRUE) != JPEG_HEADER_OK) {
		jpeg_destroy_decompress(&s->info);
		return B_NO_TRANSLATOR;
	}
	if (!image_size_allowed(s->info.image_width, s->info.image_height)
		|| (options.pixelLimit > 0
			&& uint64(s->info.image_width) * uint64(s->info.image_height) > options.pixelLimit)) {
		jpeg_destroy_decompress(&s->info);
		return B_NO_MEMORY;
	}
	s->orientation = saved_orientation(&s->info);
	oriented_size(s->orientation, int32(s->info.image_width), int32(s->info.image_height), &result->fullWidth,
		&result->fullHeight);

	unsigned denominator = 1;
	if (options.minimumSide > 0) {
		JDIMENSION longSide = s->info.image_width > s->info.image_height ? s->info.image_width
																			: s->info.image_height;
		for (unsigned d : {8u, 4u, 2u}) {
			if ((longSide + d - 1) / d >= JDIMENSION(options.minimumSide)) {
				denominator = d;
				break;
			}
		}
	} else if (options.coverWidth > 0 && options.coverHeight > 0) {
		// Fitted into the box, the reduction is drawn at no more than its own size: either of its sides
		// reaches the box's. Upright sides, since the box is the window's.
		JDIMENSION w = JDIMENSION(result->fullWidth), h = JDIMENSION(result->fullHeight);
		for (unsigned d : {8u, 4u, 2u}) {
			if ((w + d - 1) / d >= JDIMENSION(options.coverWidth)
				|| (h + d - 1) / d >= JDIMENSION(options.coverHeight)) {
				denominator = d;
				break;
			}
		}
	}
	s->info.scale_num = 1;
	s->info.scale_denom = denominator;
	bool cmyk = s->info.jpeg_color_space == JCS_CMYK || s->info.jpeg_color_space == JCS_YCCK;
	s->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
	jpeg_calc_output_dimensions(&s->info);
	int32 width = int32(s->info.output_width), height = int32(s->info.output_height);

	if (s->orientation == 1)
		s->rows = sink.Begin(width, height, &s->bytesPerRow);
	else
		s->rows = scratch.Begin(width, height, &s->bytesPerRow);
	if (s->rows == nullptr) {
		jpeg_destroy_decompress(&s->info);
		return B_NO_MEMORY;
	}
	if (cmyk) {
		cmykRow.reset(new (std::nothrow) JSAMPLE[size_t(width) * 4]);
		if (!cmykRow) {
			jpeg_destroy_decompress(&s->info);
			return B_NO_MEMORY;
		}
		s->cmykRow = cmykRow.get();
	}

	// At 1/8 every 8 x 8 block becomes one pixel, its average: the DC coefficient alone. A progressive file
	// sends all DC coefficients in its first scans, so the rest of it (most of the file) need not be decoded.
	bool dcOnly = denominator == 8 && jpeg_has_multiple_scans(&s->info);
	if (dcOnly) {
		s->info.buffered_image = TRUE;
		s->info.do_block_smoothing = FALSE;
	}
	jpeg_start_decompress(&s->info);
	s->started = true;
	if (dcOnly) {
		for (;;) {
			int state = jpeg_consume_input(&s->info);
			if (state == JPEG_REACHED_EOI || state == JPEG_SUSPENDED
				|| (state == JPEG_SCAN_COMPLETED && dc_complete(&s->info)))
				break;
		}
		jpeg_start_output(&s->info, s->info.input_scan_number);
	}
	while (s->info.output_scanline < s->info.output_height) {
		JDIMENSION line = s->info.output_scanline;
		if (cmyk) {
			JSAMPROW row = s->cmykRow;
			if (jpeg_read_scanlines(&s->info, &row, 1) != 1)
				break;
			cmyk_to_bgra(row, s->rows + size_t(line) * s->bytesPerRow, s->info.output_width,
				s->info.saw_Adobe_marker);
		} else {
			JSAMPROW row[4];
			JDIMENSION count = s->info.output_height - line < 4 ? s->info.output_height - line : 4;
			for (JDIMENSION i = 0; i < count; i++)
				row[i] = s->rows + size_t(line + i) * s->bytesPerRow;
			if (jpeg_read_scanlines(&s->info, row, count) == 0)
				break;
		}
		s->rowsDone = s->info.output_scanline;
	}
	if (dcOnly)
		jpeg_finish_output(&s->info);
	else
		jpeg_finish_decompress(&s->info);
	result->partial = s->error.warnings > 0;
	jpeg_destroy_decompress(&s->info);

	if (s->orientation != 1) {
		int32 uprightWidth, uprightHeight;
		oriented_size(s->orientation, width, height, &uprightWidth, &uprightHeight);
		size_t bpr;
		uint8* bits = sink.Begin(uprightWidth, uprightHeight, &bpr);
		if (bits == nullptr)
			return B_NO_MEMORY;
		apply_orientation(s->orientation, scratch.Bits(), width, height, scratch.BytesPerRow(), bits, bpr);
	}
	return B_OK;
}

status_t jpeg_encode(const PixelView& pixels, int quality, BPositionIO* io)
{
	if (pixels.bits == nullptr || pixels.width <= 0 || pixels.height <= 0 || pixels.width > 65500
		|| pixels.height > 65500)
		return B_BAD_VALUE;
	std::unique_ptr<jpeg_compress_struct> info(new (std::nothrow) jpeg_compress_struct());
	std::unique_ptr<ErrorManager> error(new (std::nothrow) ErrorManager());
	std::unique_ptr<Destination> destination(new (std::nothrow) Destination());
	if (!info || !error || !destination)
		return B_NO_MEMORY;

	info->err = jpeg_std_error(&error->pub);
	error->pub.error_exit = error_exit;
	error->pub.emit_message = emit_message;
	error->pub.output_message = output_message;
	if (setjmp(error->jump) != 0) {
		jpeg_destroy_compress(info.get());
		return B_IO_ERROR;
	}
	jpeg_create_compress(info.get());
	destination->io = io;
	destination->pub.init_destination = init_destination;
	destination->pub.empty_output_buffer = empty_output_buffer;
	destination->pub.term_destination = term_destination;
	info->dest = &destination->pub;
	info->image_width = JDIMENSION(pixels.width);
	info->image_height = JDIMENSION(pixels.height);
	info->input_components = 4;
	info->in_color_space = JCS_EXT_BGRX;
	jpeg_set_defaults(info.get());
	jpeg_set_quality(info.get(), quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
	jpeg_start_compress(info.get(), TRUE);
	while (info->next_scanline < info->image_height) {
		JSAMPROW row = const_cast<JSAMPROW>(pixels.bits + size_t(info->next_scanline) * pixels.bytesPerRow);
		jpeg_write_scanlines(info.get(), &row, 1);
	}
	jpeg_finish_compress(info.get());
	jpeg_destroy_compress(info.get());
	return B_OK;
}

} // namespace BPrivate
