// The Ogg Vorbis decoder the sounds are read with (Debian's libstb-dev, stb_vorbis), compiled here
// from its single header so that the window, the headless build and the browser build decode with
// the same code. Reading from memory only: the game opens its files itself (engine/SoundFile.cpp).
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
