#pragma once

// Conversion of documents into one fax TIFF file. Paths are UTF-8 text.

#if defined(__GNUC__)
#define DOCRASTER_EXPORT __attribute__((visibility("default")))
#else
#define DOCRASTER_EXPORT
#endif

extern "C" {

// Makes the service ready. 1 ready, 0 when documents cannot be rendered
// (Ghostscript missing). Pair each call with one CloseDocRastServer.
DOCRASTER_EXPORT int InitDocRastServer(void);

// Converts the files in sources (paths joined by ';', at most 10; PDF,
// .doc*, .xls*, .txt, .rtf, .ppt*, .tif*, .jpg, .bmp, .gif) into the fax TIFF
// file target, in the order given. Result: pages in target (1 or more), or 0
// on failure, when target is missing afterwards.
DOCRASTER_EXPORT int PrintDocRastFile(const char* sources, const char* target);

// Ends the service. Always 1.
DOCRASTER_EXPORT int CloseDocRastServer(void);
}
