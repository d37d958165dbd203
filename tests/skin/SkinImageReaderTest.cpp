/*
 * Holds SkinImageReader to the results of JUCE's own loader, then feeds it files that are cut
 * short, damaged or claim a false size. Good PNGs come from libpng through writePng or from JUCE's
 * writer, and small helpers patch copies of them at fixed header offsets. The comparing tests
 * decode the same bytes twice and match the pixels, so no expected picture is stored. The last two
 * tests pack images into a skin and fetch them by name, which brings in the skin's budget of
 * decoded pixels; there the order of the getImage calls decides the result.
 */
#include "skin/SkinImageReader.h"

#include "SkinTestSupport.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>
#include <zlib.h>

using namespace SkinTest;

namespace
{
/** What libpng writes: every colour type and depth JUCE's own writer never makes. */
struct PngKind
{
    const char* label;
    int colourType;
    // Bits in one sample, not in one pixel. The pair of colour type and depth must be one that PNG
    // allows, or libpng raises an error and writePng reports a failure.
    int bitDepth;
    bool interlaced;
    bool transparency; // a tRNS chunk: alpha for the palette, or one transparent colour
};

int channelsOf (int colourType)
{
    // Grey and palette images fall to the default, with one sample a pixel; for a palette that
    // sample is an index.
    switch (colourType)
    {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// Values that differ from pixel to pixel and from channel to channel.
int sampleAt (int x, int y, int channel, int maxValue)
{
    // The remainder keeps the value within 0 to maxValue, so it can also serve as a palette index.
    // Pixel (1, 0) in channel 1 gives 37 + 73 = 110, which stays 110 for a maximum of 255 and
    // becomes 2 for a maximum of 3.
    return (x * 37 + y * 11 + channel * 73) % (maxValue + 1);
}

void appendPngBytes (png_structp png, png_bytep data, size_t length)
{
    static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (png))->write (data, length);
}

// Has to exist although it does nothing: without a flush function libpng falls back to its stdio
// one, which would treat the memory stream as a FILE.
void flushNothing (png_structp)
{
}

// No object with a destructor lives here: libpng leaves by longjmp on an error.
bool writePngImage (png_structp png, png_infop info, const PngKind& kind, int width, int height,
                    png_bytepp rows, int paletteSize)
{
    // The first pass returns 0 and goes on. A libpng error in a later call jumps back here with
    // another value, so those calls must stay in this function while its frame is alive. The
    // caller frees the structures in both cases.
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_IHDR (png, info, (png_uint_32)width, (png_uint_32)height, kind.bitDepth, kind.colourType,
                  kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);

    // Sixteen entries match the cap on paletteSize in writePng. The alphas run from 0 to 15 * 17 =
    // 255, so the first entry is fully transparent and the last is opaque.
    png_color palette[16];
    png_byte alphas[16];
    for (int i = 0; i < 16; ++i)
    {
        palette[i] = {(png_byte)(i * 16), (png_byte)(255 - i * 9), (png_byte)(i * 5)};
        alphas[i] = (png_byte)(i * 17);
    }

    if (kind.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE (png, info, palette, paletteSize);

    if (kind.transparency)
    {
        // The colour of pixel (0, 0), so that some pixels are transparent.
        const int maxValue = (1 << kind.bitDepth) - 1;
        png_color_16 colour{};
        // libpng uses gray for grey images and the other three for RGB, so both are filled. At 8
        // bits the transparent RGB colour is 0, 73, 146.
        colour.gray = (png_uint_16)sampleAt (0, 0, 0, maxValue);
        colour.red = (png_uint_16)sampleAt (0, 0, 0, maxValue);
        colour.green = (png_uint_16)sampleAt (0, 0, 1, maxValue);
        colour.blue = (png_uint_16)sampleAt (0, 0, 2, maxValue);

        // A palette takes a table with one alpha for each entry, the other colour types a single
        // colour.
        if (kind.colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS (png, info, alphas, paletteSize, nullptr);
        else
            png_set_tRNS (png, info, nullptr, 0, &colour);
    }

    // Writes the header chunks, so the size, palette and transparency must all be set by now.
    png_write_info (png, info);

    // The rows hold one byte for each sample even at 1, 2 or 4 bits. Packing is a transformation,
    // which libpng expects after the header is written.
    if (kind.bitDepth < 8)
        png_set_packing (png);

    // Takes whole rows and runs all the passes of an interlaced image itself.
    png_write_image (png, rows);
    png_write_end (png, nullptr);
    return true;
}

juce::MemoryBlock writePng (const PngKind& kind, int width, int height)
{
    const int channels = channelsOf (kind.colourType);
    const int bytesPerSample = kind.bitDepth == 16 ? 2 : 1;
    // 2 bits give 4 entries, while 8 bits would give 256 and are cut to the 16 that the palette
    // array holds.
    const int paletteSize = juce::jmin (16, 1 << kind.bitDepth);
    // The largest value sampleAt may return: the last valid index for a palette, 255 for the high
    // byte of a 16-bit sample, and otherwise the full range of the depth, such as 15 for 4 bits.
    const int maxValue = kind.colourType == PNG_COLOR_TYPE_PALETTE ? paletteSize - 1
                         : kind.bitDepth == 16                     ? 255
                                                                   : (1 << kind.bitDepth) - 1;

    // One byte a pixel below 8 bits (libpng packs them), big-endian pairs for 16 bits.
    std::vector<std::vector<png_byte>> lines ((size_t)height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y)
    {
        auto& line = lines[(size_t)y];
        for (int x = 0; x < width; ++x)
        {
            for (int c = 0; c < channels; ++c)
            {
                const int value = sampleAt (x, y, c, maxValue);
                if (bytesPerSample == 2)
                {
                    // The high byte carries the sample and the low byte a different pattern, so a
                    // decoder that kept the wrong half would give other pixels.
                    line.push_back ((png_byte)value);
                    line.push_back ((png_byte)(x * 13 + c));
                }
                else
                {
                    line.push_back ((png_byte)value);
                }
            }
        }
        // The pointer is taken only once the line is full, because push_back may move its buffer.
        // The outer vector has its final size from the start, so the lines stay where they are.
        rows.push_back (line.data());
    }

    juce::MemoryOutputStream out;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    png_set_write_fn (png, &out, appendPngBytes, flushNothing);
    png_set_compression_level (png, 1);
    const bool written = writePngImage (png, info, kind, width, height, rows.data(), paletteSize);
    // Runs after a failed write too, since writePngImage returns normally in both cases.
    png_destroy_write_struct (&png, &info);

    EXPECT_TRUE (written) << kind.label;
    return out.getMemoryBlock();
}

/** A picture with colour, transparency and every level of alpha. */
juce::Image colourful (int w, int h, bool alpha)
{
    juce::Image picture (alpha ? juce::Image::ARGB : juce::Image::RGB, w, h, true);
    // The casts to a byte wrap, which gives sharp steps besides the slopes: red is 252 at x = 28
    // and 5 at x = 29.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixelAt (x, y,
                                juce::Colour ((juce::uint8) (x * 9), (juce::uint8) (y * 7),
                                              (juce::uint8) (x * y),
                                              (juce::uint8) (alpha ? (x * 5 + y * 3) & 0xff : 0xff)));
    return picture;
}

juce::MemoryBlock jpeg (const juce::Image& picture)
{
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (picture, out);
    return out.getMemoryBlock();
}

/** The same format, size and pixel bytes. */
void expectSameImage (const juce::Image& ours, const juce::Image& theirs, const juce::String& label)
{
    // A failed ASSERT leaves only this helper, so a caller's loop goes on with its next case. The
    // reference is checked first, which tells a picture JUCE can't load from one that our reader
    // rejects.
    ASSERT_TRUE (theirs.isValid()) << label;
    ASSERT_TRUE (ours.isValid()) << label;
    EXPECT_EQ (ours.getFormat(), theirs.getFormat()) << label;
    ASSERT_EQ (ours.getBounds(), theirs.getBounds()) << label;

    const juce::Image::BitmapData a (ours, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (theirs, juce::Image::BitmapData::readOnly);
    // The raw comparison below makes sense only if both images use the same number of bytes for a
    // pixel.
    ASSERT_EQ (a.pixelStride, b.pixelStride) << label;

    int differingLines = 0;
    // Compares only the bytes of the pixels, not the whole line stride, because padding at the end
    // of a line may hold anything. Counting lines gives one failure for each image instead of one
    // for each row.
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t)(a.width * a.pixelStride)) != 0)
            ++differingLines;
    EXPECT_EQ (differingLines, 0) << label;
}

juce::Image decodeWithJuce (const juce::MemoryBlock& data)
{
    // With false the stream reads the block in place and doesn't copy it; the block outlives the
    // stream here.
    juce::MemoryInputStream in (data, false);
    return juce::ImageFileFormat::loadFrom (in);
}

//==============================================================================
juce::MemoryBlock cut (const juce::MemoryBlock& data, size_t size)
{
    return juce::MemoryBlock (data.getData(), juce::jmin (size, data.getSize()));
}

void putBigEndian (juce::MemoryBlock& data, size_t at, juce::uint32 value)
{
    // Writes the highest byte first: 100000 is 0x000186a0 and becomes 00, 01, 86, a0.
    for (int i = 0; i < 4; ++i)
        data[at + (size_t)i] = (char)(value >> (24 - 8 * i));
}

// A chunk's CRC covers its name and data and follows them.
void fixChunkCrc (juce::MemoryBlock& data, size_t chunkStart)
{
    // A chunk is a 4-byte length, a 4-byte name, the data and the CRC. For IHDR at 8 with 13 bytes
    // of data, the CRC covers 17 bytes from 12 and goes to 29. The write doesn't resize the block,
    // so the pointer stays valid.
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto length = juce::ByteOrder::bigEndianInt (bytes + chunkStart);
    putBigEndian (data, chunkStart + 8 + length,
                  (juce::uint32)crc32 (0, bytes + chunkStart + 4, (uInt)(4 + length)));
}

juce::MemoryBlock withPngSize (juce::MemoryBlock png, juce::uint32 width, juce::uint32 height)
{
    // The 8-byte signature and the length and name of IHDR put the width at 16 and the height at
    // 20. The CRC is renewed so that the image is judged by its size and not refused for a wrong
    // checksum. The block is passed by value, so the caller's picture stays intact.
    putBigEndian (png, 16, width);
    putBigEndian (png, 20, height);
    fixChunkCrc (png, 8);
    return png;
}

// Where the chunk of that name starts (its length field).
size_t findChunk (const juce::MemoryBlock& png, const char* name)
{
    const auto* bytes = static_cast<const char*> (png.getData());
    // The first chunk name can stand at 12, after the 8-byte signature and a 4-byte length. If
    // nothing matches, the test fails and the start of IHDR is returned, so callers still get an
    // offset inside a PNG.
    for (size_t i = 12; i + 4 <= png.getSize(); ++i)
        if (std::memcmp (bytes + i, name, 4) == 0)
            return i - 4;
    ADD_FAILURE() << "no " << name << " chunk";
    return 8;
}

juce::MemoryBlock withDamagedPixels (juce::MemoryBlock png, bool fixCrc)
{
    const auto chunk = findChunk (png, "IDAT");
    const auto length = juce::ByteOrder::bigEndianInt (static_cast<const char*> (png.getData()) + chunk);
    // Starts at 2 to leave the two-byte zlib header alone, so the damage lies in the compressed
    // data itself. With the CRC renewed, the chunk's checksum no longer gives the damage away.
    for (size_t i = 2; i < length; i += 3)
        png[chunk + 8 + i] ^= 0x5a;
    if (fixCrc)
        fixChunkCrc (png, chunk);
    return png;
}

// A 16 x 16 GIF of one colour: header, screen, one image, its LZW data, the end.
juce::MemoryBlock gif()
{
    const juce::uint8 bytes[] = {'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0, 0,    0, 0, ',', 0,
                                 0,   0,   0,   16,  0,   16,  0,  0, 2,  2, 0x44, 1, 0, ';'};
    return juce::MemoryBlock (bytes, sizeof (bytes));
}

// The baseline frame header: marker, length, precision, height, width.
juce::MemoryBlock withJpegSize (juce::MemoryBlock data, int width, int height)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    // The search starts behind the two-byte start marker. From the frame marker, two bytes of
    // marker, two of length and one of precision put the height at i + 5 and the width after it,
    // the reverse of PNG's order. No checksum has to follow, and without such a marker the data
    // stays as it was.
    for (size_t i = 2; i + 9 < data.getSize(); ++i)
    {
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc0)
        {
            data[i + 5] = (char)(height >> 8);
            data[i + 6] = (char)height;
            data[i + 7] = (char)(width >> 8);
            data[i + 8] = (char)width;
            break;
        }
    }
    return data;
}
} // namespace

TEST (SkinImageReader, DecodesEveryPngKindAsJucesLoaderDoes)
{
    const PngKind kinds[] = {
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"RGB", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"RGB with a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey of 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey of 4 bits with a transparent level", PNG_COLOR_TYPE_GRAY, 4, false, true},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette of 2 bits with alpha", PNG_COLOR_TYPE_PALETTE, 2, false, true},
        {"RGBA of 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"grey of 16 bits", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"interlaced RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"interlaced palette with alpha", PNG_COLOR_TYPE_PALETTE, 8, true, true},
    };

    for (const auto& kind : kinds)
    {
        // A width of 37 fills no whole number of bytes at 1, 2 or 4 bits, so the unused bits at
        // the end of each packed row are tested as well.
        const auto data = writePng (kind, 37, 23);
        expectSameImage (SkinImageReader::read (data.getData(), data.getSize()), decodeWithJuce (data),
                         kind.label);
    }

    // What JUCE's writer makes, as the skin tool writes its strips.
    for (const bool alpha : {true, false})
    {
        const auto data = png (colourful (41, 29, alpha));
        const auto ours = SkinImageReader::read (data.getData(), data.getSize());
        expectSameImage (ours, decodeWithJuce (data), alpha ? "JUCE's ARGB" : "JUCE's RGB");
        // The default is the opposite of the expected value, so a missing property fails the check
        // too.
        EXPECT_EQ (ours.getProperties()->getWithDefault ("originalImageHadAlpha", !alpha), juce::var (alpha));
    }
}

TEST (SkinImageReader, DecodesJpegAsJucesLoaderDoes)
{
    const auto data = jpeg (colourful (45, 31, false));
    const auto ours = SkinImageReader::read (data.getData(), data.getSize());
    // JPEG loses detail, so the result is compared with another decoding of the same bytes and not
    // with the source picture.
    expectSameImage (ours, decodeWithJuce (data), "JPEG");
    EXPECT_EQ (ours.getFormat(), juce::Image::RGB);
}

TEST (SkinImageReader, HeaderGivesTheSizeWithoutDecoding)
{
    const auto picture = png (filled (64, 40, juce::Colours::orange));
    const auto photo = jpeg (colourful (45, 31, false));

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
        SkinImageReader::Format format;
        int width, height;
    };
    // The header reports the size a file claims, even one far beyond what may be decoded. Cut at
    // 20 bytes, the PNG still has its signature and width but no height, so the format is known
    // and both sides are 0.
    const Case cases[] = {
        {"PNG", picture, SkinImageReader::Format::png, 64, 40},
        {"PNG claiming 100000 x 100000", withPngSize (picture, 100000, 100000), SkinImageReader::Format::png,
         100000, 100000},
        {"PNG cut inside its header", cut (picture, 20), SkinImageReader::Format::png, 0, 0},
        {"JPEG", photo, SkinImageReader::Format::jpeg, 45, 31},
        {"JPEG claiming 60000 x 50000", withJpegSize (photo, 60000, 50000), SkinImageReader::Format::jpeg,
         60000, 50000},
        {"GIF", gif(), SkinImageReader::Format::unknown, 0, 0},
        {"text", juce::MemoryBlock ("not a picture", 13), SkinImageReader::Format::unknown, 0, 0},
    };

    for (const auto& c : cases)
    {
        const auto header = SkinImageReader::readHeader (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (header.format, c.format) << c.label;
        EXPECT_EQ (header.width, c.width) << c.label;
        EXPECT_EQ (header.height, c.height) << c.label;
    }
}

TEST (SkinImageReader, DamagedOrHugeImagesGiveAnInvalidImageThroughTheSkin)
{
    const auto picture = png (colourful (64, 40, true));
    const auto photo = jpeg (colourful (64, 40, false));

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
        bool decodes;
    };
    // The cuts follow the PNG layout: 8 bytes of signature, IHDR up to 33, and a final IEND of 12
    // bytes. The 8000 x 8000 case is narrower than the 8192 that the budget test decodes, so its
    // total of 64,000,000 pixels is what rules it out. The 64 x 400 case claims a modest size but
    // runs out of pixel data.
    const Case cases[] = {
        {"PNG", picture, true},
        {"PNG cut after its signature", cut (picture, 8), false},
        {"PNG cut inside IHDR", cut (picture, 20), false},
        {"PNG cut after IHDR", cut (picture, 33), false},
        {"PNG cut inside its pixels", cut (picture, picture.getSize() / 2), false},
        // Every pixel is there; only the end marker is missing.
        {"PNG cut before IEND", cut (picture, picture.getSize() - 12), true},
        {"PNG claiming 100000 x 100000", withPngSize (picture, 100000, 100000), false},
        {"PNG wider than any side may be", withPngSize (picture, SkinImageReader::maxSide + 1, 1), false},
        {"PNG of more pixels than an image may hold", withPngSize (picture, 8000, 8000), false},
        {"PNG of zero width", withPngSize (picture, 0, 40), false},
        {"PNG claiming more lines than it holds", withPngSize (picture, 64, 400), false},
        {"PNG with damaged pixels", withDamagedPixels (picture, false), false},
        {"PNG with damaged pixels under a matching checksum", withDamagedPixels (picture, true), false},
        {"JPEG", photo, true},
        {"JPEG cut in half", cut (photo, photo.getSize() / 2), false},
        {"JPEG cut after its start marker", cut (photo, 3), false},
        {"JPEG claiming 60000 x 50000", withJpegSize (photo, 60000, 50000), false},
        {"JPEG claiming zero width", withJpegSize (photo, 0, 40), false},
        {"GIF", gif(), false},
        {"empty entry", juce::MemoryBlock(), false},
    };

    Entries entries;
    // The label doubles as the entry's name, and the loop below builds the same name again to
    // fetch the image.
    for (const auto& c : cases)
        entries.push_back ({juce::String (c.label) + ".img", c.bytes});

    Packages packages;
    auto skin = packages.skin ("Damaged", entries);
    // A damaged image doesn't spoil the package: the skin opens as valid, and only the single
    // getImage call gives an invalid image.
    ASSERT_TRUE (skin->isPackageValid());

    for (const auto& c : cases)
    {
        const auto image = skin->getImage (juce::String (c.label) + ".img");
        EXPECT_EQ (image.isValid(), c.decodes) << c.label;
        if (image.isValid())
        {
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 64, 40)) << c.label;
        }
    }
}

TEST (SkinImageReader, OneSkinDecodesNoMorePixelsThanItsBudget)
{
    // Each image holds the most pixels one may hold, so the third passes the budget.
    static_assert (PackageSkin::maxDecodedPixels == 2 * SkinImageReader::maxPixels);
    const PngKind grey{"grey", PNG_COLOR_TYPE_GRAY, 8, false, false};
    const auto big = writePng (grey, 8192, (int)(SkinImageReader::maxPixels / 8192));
    const auto small = png (filled (16, 16, juce::Colours::red));

    Packages packages;
    auto skin = packages.skin ("Budget", {{"a.png", big}, {"b.png", big}, {"c.png", big}, {"d.png", small}});

    // The order matters. The first two images use up the budget exactly, which is still allowed,
    // so the third is refused, and after it even the 256 pixels of the small one.
    EXPECT_TRUE (skin->getImage ("a.png").isValid());
    EXPECT_TRUE (skin->getImage ("b.png").isValid());
    EXPECT_FALSE (skin->getImage ("c.png").isValid());
    EXPECT_FALSE (skin->getImage ("d.png").isValid());

    // The budget is the skin's: the next skin decodes again.
    auto next = packages.open (packages.temp.folder.getChildFile ("Budget.kelvraskin"));
    // The same entry was refused above, so its success here shows that the spent budget was the
    // cause and not the file.
    EXPECT_TRUE (next->getImage ("d.png").isValid());
}
