/* The fuzz build compiles the image decoder from the system's header, instrumented, ahead of the
   system library, so that its branches guide the image target too. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
