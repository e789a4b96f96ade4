#pragma once

#include "bandedpng.h"
#include "platform/core/printbackend.h"

#include <memory>
#include <string>

// The page as an SVG drawing, in dots of the page's resolution.
std::unique_ptr<PrintDocument> OpenSvgFile(const DeviceContext& dc, const std::string& path);
// The page as a PNG picture on white paper, one pixel a dot.
std::unique_ptr<PrintDocument> OpenPngFile(const DeviceContext& dc, const std::string& path);
// Told as each PNG written from now on is written out, band by band; none when empty.
void SetPngProgress(BandProgress progress);
