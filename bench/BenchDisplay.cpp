#include "BenchDisplay.h"

#include <X11/Xlib.h>

void ignoreXErrors()
{
    XSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });
}
