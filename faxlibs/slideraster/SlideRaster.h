#pragma once

// Presentation printing for the fax converters. Paths are UTF-8 text.
// Results: 1 done, 0 failed.

#if defined(__GNUC__)
#define SLIDERASTER_EXPORT __attribute__((visibility("default")))
#else
#define SLIDERASTER_EXPORT
#endif

extern "C" {

// Starts a new slide printer and makes it the library's current one.
// 1 started, 0 when LibreOffice cannot be used.
SLIDERASTER_EXPORT int InitSlideRasterSvr(void);

// Prints slides 1 to 99 of the presentation at path with the current printer.
// 1 printed, 0 failed (no printer started, file missing or not readable).
SLIDERASTER_EXPORT int DoSlideRaster(const char* path);

// Ends the current printer and removes its files. Always 1.
SLIDERASTER_EXPORT int CloseSlideRasterSvr(void);

// Copies the path of the latest printed PDF into buffer (NUL-terminated when
// size > 0) and returns its length in bytes; 0 when nothing was printed.
// A result >= size means the buffer was too small and holds nothing.
SLIDERASTER_EXPORT int SlideRasterPrintedFile(char* buffer, int size);
}
