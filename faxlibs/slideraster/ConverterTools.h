#pragma once

#include <QString>

// The outside programs the fax converters run, and how long each may take.
// One process-wide setting, read at the start of every conversion; the
// defaults are the programs found on PATH.
struct ConverterTools
{
    QString officeProgram;      // LibreOffice (soffice)
    QString ghostscriptProgram; // gs
    int officeTimeoutMs = 60000;
    int renderTimeoutMs = 60000;

    static ConverterTools current();
    static void setCurrent(const ConverterTools& tools);
    static ConverterTools defaults();
};
