#pragma once

#include "platform/core/page/bandedpng.h"
#include "platform/core/printbackend.h"

#include <QtPlugin>
#include <memory>
#include <string>

// What the PNG writer's plugin gives: drawing pixels takes Qt Gui, which nothing else
// of the print path needs, so it is loaded only for a PNG (see OpenPngFile).
class PngWriter {
public:
    virtual ~PngWriter() = default;
    // The page as a PNG file, told band by band as it is written out where progress is
    // set. Throws EFCreateError when the file cannot be created.
    virtual std::unique_ptr<PrintDocument> Open(const DeviceContext& dc, const std::string& path,
                                                BandProgress progress) = 0;
};

#define LANTERNFOLD_PNG_WRITER_IID "org.lanternfold.PngWriter/1"
Q_DECLARE_INTERFACE(PngWriter, LANTERNFOLD_PNG_WRITER_IID)
