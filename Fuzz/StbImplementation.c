/* The PNG reader and writer of the archive tools, compiled into the fuzz
   targets with the fuzzer's instrumentation. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
