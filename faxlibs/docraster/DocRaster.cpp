/*
 * Offers the C entry points, which hand their work to the one CDocRastServer instance; a null path
 * gives 0 first, and UTF-8 text becomes QString.
 */
#include "DocRaster.h"

#include "CDocRastServer.h"

#include <QString>

extern "C" {

int InitDocRastServer(void)
{
    return CDocRastServer::instance().Init() ? 1 : 0;
}

int PrintDocRastFile(const char* sources, const char* target)
{
    if (!sources || !target)
        return 0;
    return CDocRastServer::instance().PrintDocRastFile(QString::fromUtf8(sources),
                                                       QString::fromUtf8(target));
}

int CloseDocRastServer(void)
{
    CDocRastServer::instance().Close();
    return 1;
}
}
