/*
 * Supplies one text inset ratio; a button 20 pixels high gets 5.
 */
#include "browser/ContentBrowserLAF.h"

float TagButtonLAF::getTextButtonInsetRatio()
{
    return 0.25f;
}
