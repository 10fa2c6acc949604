// Whether the display's texture path can pay off: only where a renderer is the graphics
// hardware's. Plain functions of what SDL and OpenGL report, so that the choice is testable
// without a display.
#pragma once

#include <string>

// True when a renderer draws with the graphics hardware: SDL calls it accelerated, it is not
// SDL's own "software" renderer, and for OpenGL (and OpenGL ES) renderers, whose software
// fallbacks SDL counts as accelerated, the GL_RENDERER text names none of Mesa's software
// rasterizers (llvmpipe, softpipe, swrast). A GL renderer whose text is unknown (null) counts
// as software.
bool HardwareRenderer(const char* pszName, bool bAccelerated, const char* pszGlRenderer);

// Whether sDir (/dev/dri) holds a render node ("renderD128", ...): the kernel has a driver of a
// graphics processor that renders. Without one a renderer can only be a software one, and
// nothing is worth probing.
bool RenderNodePresent(const std::string& sDir);
