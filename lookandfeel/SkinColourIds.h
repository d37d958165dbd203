#pragma once

/** Colour ids of the skin's text widgets, set on each widget from its skin attributes; the
    default look-and-feel supplies the text colour from the theme. */
struct SkinColourIds
{
    enum : int
    {
        /** Skin attribute "bkgCol". */
        backgroundColourId = (int)0xf0009000u,
        /** Skin attribute "txtCol". */
        textColourId = (int)0xf0009001u,
        /** Skin attribute "shdCol". */
        shadowColourId = (int)0xf0009002u
    };
};

/** The same ids under the name the number, enumeration and preset-name displays use. */
using DisplayColourIds = SkinColourIds;
