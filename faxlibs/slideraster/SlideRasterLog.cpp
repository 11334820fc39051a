/*
 * Defines the logging category shared by the printer, converter and process runner.
 */
#include "SlideRasterLog.h"

Q_LOGGING_CATEGORY(lcSlideRaster, "kestrel.slideraster")
