/*
 * Turns the bytes of a PNG or JPEG file into a JUCE image, or into just its format and size. The
 * entry points pick a decoder by the first bytes. Each decoder then goes the same way: header,
 * size check, an image of that size, the library writing its rows straight into the image's
 * memory, and a last pass that turns every row into JUCE's pixel layout in place. A failure at any
 * step gives an invalid image or a size of 0 x 0. The state of a decode lives in a reader object
 * on the caller's stack, which frees the library's memory on every way out.
 */
#include "skin/SkinImageReader.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

#include <jpeglib.h>

#include <jerror.h>
#include <png.h>

// libpng and libjpeg report errors by longjmp. Every call into them that may fail
// runs in a function of its own that sets the jump target and holds no object
// with a destructor, so a jump never skips one; the objects that own memory live
// in the callers.

namespace SkinImageReader
{
namespace
{
constexpr juce::uint8 pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

bool isPng (const juce::uint8* bytes, size_t numBytes) noexcept
{
    // The length is tested first, so memcmp never reads past a shorter buffer.
    return numBytes >= sizeof (pngSignature) && std::memcmp (bytes, pngSignature, sizeof (pngSignature)) == 0;
}

// Looks for the start-of-image marker and the 0xff that begins the next marker. What that next
// marker is does not matter here.
bool isJpeg (const juce::uint8* bytes, size_t numBytes) noexcept
{
    return numBytes >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

// The pixels of a line as the decoders left them, r g b (a), in place as JUCE's
// pixels (premultiplied when there is alpha).
void convertLine (juce::uint8* line, int width, bool hasAlpha) noexcept
{
    if (hasAlpha)
    {
        for (int x = 0; x < width; ++x, line += 4)
        {
            // Reading and writing share the same bytes: the channels are passed by value, so they
            // are all read before setARGB overwrites them in JUCE's order. Red 255 at alpha 128 is
            // then stored as about half of 255.
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (line);
            pixel->setARGB (line[3], line[0], line[1], line[2]);
            pixel->premultiply();
        }
    }
    else
    {
        for (int x = 0; x < width; ++x, line += 3)
            reinterpret_cast<juce::PixelRGB*> (line)->setARGB (0xff, line[0], line[1], line[2]);
    }
}

/** A new image whose lines hold exactly width * channels bytes of pixels each, as
    the decoders write them; invalid when JUCE lays its pixels out otherwise. */
juce::Image makeImage (int width, int height, bool hasAlpha)
{
    // The last argument leaves the pixels uncleared, so a caller may hand the image out only after
    // every row has been decoded.
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);

    if (bits.pixelStride != (hasAlpha ? 4 : 3) || bits.width != width || bits.height != height)
        return {};

    return image;
}

//==============================================================================
juce::uint32 bigEndianAt (const juce::uint8* bytes) noexcept
{
    return juce::ByteOrder::bigEndianInt (bytes);
}

// Reads the size by hand, without libpng: 8 bytes of signature, 4 of length, 4 of name, then 4
// each for width and height, 24 in all. A bad header keeps the format png with size 0 x 0, which
// isWithinLimits refuses.
Header readPngHeader (const juce::uint8* bytes, size_t numBytes)
{
    // IHDR must be the first chunk: its length (13), its name, the width and the
    // height.
    if (numBytes < 8 + 8 + 8 || bigEndianAt (bytes + 8) != 13 || std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return {Format::png, 0, 0};

    const auto width = bigEndianAt (bytes + 16), height = bigEndianAt (bytes + 20);

    // PNG sizes are unsigned, so 0x80000000 would become negative in the casts below.
    if (width > (juce::uint32)std::numeric_limits<int>::max() ||
        height > (juce::uint32)std::numeric_limits<int>::max())
        return {Format::png, 0, 0};

    return {Format::png, (int)width, (int)height};
}

// A read cursor over the caller's bytes, which it does not own. The position never passes the
// size, so size - position cannot wrap around.
struct PngInput
{
    const juce::uint8* data;
    size_t size;
    size_t position;
};

void readPngBytes (png_structp png, png_bytep out, size_t length)
{
    auto& in = *static_cast<PngInput*> (png_get_io_ptr (png));

    // Compares with what is left instead of adding to the position, which could overflow.
    // png_error does not return, so the copy below runs only when it fits.
    if (length > in.size - in.position)
        png_error (png, "the file is truncated");

    std::memcpy (out, in.data + in.position, length);
    in.position += length;
}

// libpng requires that its error handler does not return. The jump lands in whichever of
// readPngInfo and readPngRows is running, and the message is dropped.
void failPng (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

// Given to libpng because its default handler prints warnings to stderr. Decoding goes on after a
// warning.
void ignorePngWarning (png_structp, png_const_charp)
{
}

// The rows as libpng will deliver them after its conversions, not as the file stores them. Only
// hasAlpha is worked out from the file's own header and transparency chunk.
struct PngLayout
{
    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false;
    size_t rowBytes = 0;
    int channels = 0;
};

bool readPngInfo (png_structp png, png_infop info, PngLayout& layout)
{
    // setjmp returns 0 when the target is set and non-zero when failPng jumps back, so an error in
    // any call below ends here.
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_info (png, info);

    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &layout.width, &layout.height, &bitDepth, &colourType, nullptr, nullptr,
                  nullptr);

    // These stay null and 0 when the file has no tRNS chunk, since the call then writes nothing to
    // them.
    png_bytep transparentAlpha = nullptr;
    png_color_16p transparentColour = nullptr;
    int numTransparent = 0;
    png_get_tRNS (png, info, &transparentAlpha, &numTransparent, &transparentColour);

    // As JUCE's loader reads them: 8 bits a channel, palettes and grey as RGB, a
    // transparent colour as alpha.
    layout.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || numTransparent != 0;

    // Keeps the high byte of each 16-bit sample: 0xABCD becomes 0xAB.
    if (bitDepth == 16)
        png_set_strip_16 (png);

    // Expansion turns palette entries into RGB, grey of 1, 2 or 4 bits into 8, and a tRNS chunk
    // into a full alpha channel.
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_expand (png);

    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    png_set_interlace_handling (png);
    // Must come after every png_set call above: it applies them to the info, so the row size and
    // channel count read next are those of the converted rows.
    png_read_update_info (png, info);

    layout.rowBytes = png_get_rowbytes (png, info);
    layout.channels = png_get_channels (png, info);
    return true;
}

// Needs a setjmp of its own, because the target set in readPngInfo died when that function
// returned.
bool readPngRows (png_structp png, png_bytepp rows)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_image (png, rows);
    return true;
}

// Owns libpng's two structures. A null info means that creating either of them failed, so callers
// need to test only that.
struct PngReader
{
    PngReader()
    {
        png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, failPng, ignorePngWarning);

        if (png != nullptr)
            info = png_create_info_struct (png);
    }

    ~PngReader() { png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr); }

    png_structp png = nullptr;
    png_infop info = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PngReader)
};

juce::Image readPng (const juce::uint8* bytes, size_t numBytes, juce::int64 pixelLimit)
{
    const auto header = readPngHeader (bytes, numBytes);

    if (!isWithinLimits (header.width, header.height, pixelLimit))
        return {};

    PngReader reader;

    if (reader.info == nullptr)
        return {};

    png_set_user_limits (reader.png, (png_uint_32)maxSide, (png_uint_32)maxSide);

    PngInput input{bytes, numBytes, 0};
    png_set_read_fn (reader.png, &input, readPngBytes);

    PngLayout layout;

    // The header read by hand and libpng must agree, and a row must fill exactly the pixels of an
    // image line: 100 pixels with alpha make 400 bytes. With longer rows libpng would write past
    // the ends of the lines.
    if (!readPngInfo (reader.png, reader.info, layout) || layout.width != (png_uint_32)header.width ||
        layout.height != (png_uint_32)header.height || layout.channels != (layout.hasAlpha ? 4 : 3) ||
        layout.rowBytes != (size_t)header.width * (size_t)layout.channels)
        return {};

    auto image = makeImage (header.width, header.height, layout.hasAlpha);

    if (!image.isValid())
        return {};

    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    // libpng gets pointers to all rows at once, because the later passes of an interlaced file
    // fill gaps in rows already begun.
    juce::HeapBlock<png_bytep> rows ((size_t)header.height);

    for (int y = 0; y < header.height; ++y)
        rows[y] = bits.getLinePointer (y);

    if (!readPngRows (reader.png, rows))
        return {};

    for (int y = 0; y < header.height; ++y)
        convertLine (bits.getLinePointer (y), header.width, layout.hasAlpha);

    image.getProperties()->set ("originalImageHadAlpha", layout.hasAlpha);
    return image;
}

//==============================================================================
// Progressive files may hold any number of scans, each a pass over the whole image.
constexpr int maxJpegScans = 256;

struct JpegErrors
{
    jpeg_error_mgr manager; // first, so that the library's pointer to it is one to this
    std::jmp_buf jump;
};

// Gets from the library's err pointer back to the whole JpegErrors, which works only while manager
// is its first member. libjpeg expects error_exit not to return.
void failJpeg (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

// Warnings that the pixel data ran out or is damaged refuse the file, as errors
// in a PNG's pixels do; the library would fill the rest with grey. Others pass.
void onJpegMessage (j_common_ptr info, int level)
{
    // Negative levels are warnings; 0 and above are trace messages.
    if (level >= 0)
        return;

    switch (info->err->msg_code)
    {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
        failJpeg (info);
        break;
    default:
        break;
    }
}

void ignoreJpegOutput (j_common_ptr)
{
}

// The library calls this as it works through the file. Scan 256 still passes and scan 257 ends the
// decode, which bounds the time spent on one image.
void limitJpegScans (j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr> (info)->input_scan_number > maxJpegScans)
        failJpeg (info);
}

struct JpegReader
{
    JpegReader()
    {
        // The standard handlers are filled in first and then partly replaced. Nothing here creates
        // the decompressor, since that may jump and no target is set yet.
        jpeg_std_error (&errors.manager);
        errors.manager.error_exit = failJpeg;
        errors.manager.emit_message = onJpegMessage;
        errors.manager.output_message = ignoreJpegOutput;
        info.err = &errors.manager;
        progress.progress_monitor = limitJpegScans;
    }

    ~JpegReader()
    {
        if (created)
            jpeg_destroy_decompress (&info);
    }

    jpeg_decompress_struct info{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    bool created = false;

    // info points at errors and progress inside the same object, so a copy would still refer to
    // the first reader's members.
    JUCE_DECLARE_NON_COPYABLE (JpegReader)
};

bool readJpegHeader (JpegReader& reader, const juce::uint8* bytes, size_t numBytes)
{
    if (setjmp (reader.errors.jump) != 0)
        return false;

    jpeg_create_decompress (&reader.info);
    reader.created = true;
    // Set only after creation, because jpeg_create_decompress clears the structure apart from a
    // few fields such as err.
    reader.info.progress = &reader.progress;
    // Bounds the library's own working memory, such as the coefficients of a progressive file,
    // apart from the image's pixels.
    reader.info.mem->max_memory_to_use = 512L * 1024 * 1024;

    // The library reads from these bytes without copying them, so they must stay valid until the
    // last line is decoded.
    jpeg_mem_src (&reader.info, bytes, (unsigned long)numBytes);

    if (jpeg_read_header (&reader.info, TRUE) != JPEG_HEADER_OK)
        return false;

    // Must follow jpeg_read_header, which sets a default output format. Grey files then also come
    // out with three bytes a pixel, as readJpegLines demands.
    reader.info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions (&reader.info);
    return true;
}

bool readJpegLines (JpegReader& reader, juce::uint8* firstLine, int lineStride)
{
    if (setjmp (reader.errors.jump) != 0)
        return false;

    if (!jpeg_start_decompress (&reader.info) || reader.info.output_components != 3)
        return false;

    while (reader.info.output_scanline < reader.info.output_height)
    {
        // output_scanline moves on with every line read, so it serves as both row index and loop
        // condition. The product is made in size_t so that a tall image cannot overflow int.
        JSAMPROW line = firstLine + (size_t)reader.info.output_scanline * (size_t)lineStride;

        // Zero lines would leave output_scanline where it is, and the loop would never end.
        if (jpeg_read_scanlines (&reader.info, &line, 1) != 1)
            return false;
    }

    return true;
}

Header readJpegHeaderOnly (const juce::uint8* bytes, size_t numBytes)
{
    JpegReader reader;

    // The library's sides are at most 65500.
    if (!readJpegHeader (reader, bytes, numBytes))
        return {Format::jpeg, 0, 0};

    return {Format::jpeg, (int)reader.info.output_width, (int)reader.info.output_height};
}

juce::Image readJpeg (const juce::uint8* bytes, size_t numBytes, juce::int64 pixelLimit)
{
    JpegReader reader;

    // The header gives the size before anything of the image's size is allocated.
    if (!readJpegHeader (reader, bytes, numBytes) ||
        !isWithinLimits (reader.info.output_width, reader.info.output_height, pixelLimit))
        return {};

    const auto width = (int)reader.info.output_width, height = (int)reader.info.output_height;
    auto image = makeImage (width, height, false);

    if (!image.isValid())
        return {};

    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);

    // Starting the decompression works the output size out again, so it is compared with the size
    // the image was made for.
    if (!readJpegLines (reader, bits.getLinePointer (0), bits.lineStride) ||
        reader.info.output_width != (JDIMENSION)width || reader.info.output_height != (JDIMENSION)height)
        return {};

    for (int y = 0; y < height; ++y)
        convertLine (bits.getLinePointer (y), width, false);

    image.getProperties()->set ("originalImageHadAlpha", false);
    return image;
}
} // namespace

//==============================================================================
bool isWithinLimits (juce::int64 width, juce::int64 height, juce::int64 pixelLimit) noexcept
{
    // The sides are tested before the product, which is then at most 32768 x 32768 and fits
    // easily. 8192 x 4096 is exactly maxPixels and passes; 8192 x 4097 does not. A pixelLimit
    // above maxPixels has no effect.
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide &&
           width * height <= juce::jmin (pixelLimit, maxPixels);
}

Header readHeader (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (bytes == nullptr)
        return {};

    if (isPng (bytes, numBytes))
        return readPngHeader (bytes, numBytes);

    if (isJpeg (bytes, numBytes))
        return readJpegHeaderOnly (bytes, numBytes);

    return {};
}

juce::Image read (const void* data, size_t numBytes, juce::int64 pixelLimit)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (bytes == nullptr)
        return {};

    if (isPng (bytes, numBytes))
        return readPng (bytes, numBytes, pixelLimit);

    if (isJpeg (bytes, numBytes))
        return readJpeg (bytes, numBytes, pixelLimit);

    return {};
}
} // namespace SkinImageReader
