#pragma once

#include <juce_graphics/juce_graphics.h>

/** Decodes the images of skin packages, which come from outside: the size a
    file's header announces is checked before any pixel memory is allocated,
    every error ends in an invalid image, and nothing is read past the given
    bytes. PNG and JPEG are decoded with the system's libpng and libjpeg (JUCE's
    own loaders crash on damaged files); other formats give an invalid image.

    The pixels come out as JUCE's PNG and JPEG loaders give them: ARGB,
    premultiplied, for images with transparency, otherwise RGB. Any thread;
    nothing is shared between calls.
*/
namespace SkinImageReader
{
/** The longest side accepted. Image strips stack all their frames, so one side
    may be long; far beyond every skin's strips still. */
constexpr int maxSide = 32768;

/** The most pixels of one image: 128 MB as ARGB. */
constexpr juce::int64 maxPixels = juce::int64 (1) << 25;

enum class Format
{
    unknown,
    png,
    jpeg
};

struct Header
{
    Format format = Format::unknown;
    int width = 0, height = 0;
};

/** The format and the size that the bytes' header announces, without decoding
    the pixels; unknown (and no size) when they are neither PNG nor JPEG or the
    header is incomplete. */
Header readHeader (const void* data, size_t numBytes);

/** The decoded image; invalid when the bytes are not a PNG or JPEG image that
    decodes completely, or when the header announces a side longer than maxSide
    or more pixels than pixelLimit (or maxPixels). */
juce::Image read (const void* data, size_t numBytes, juce::int64 pixelLimit = maxPixels);

/** Whether a size is within the sides' and the pixel limits. */
bool isWithinLimits (juce::int64 width, juce::int64 height, juce::int64 pixelLimit = maxPixels) noexcept;
} // namespace SkinImageReader
