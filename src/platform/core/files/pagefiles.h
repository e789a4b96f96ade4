#pragma once

#include "platform/core/page/bandedpng.h"
#include "platform/core/printbackend.h"

#include <memory>
#include <string>

// The page as a file of each kind that FileBackend writes: made at once, written once
// whole (see FileDocument).

// A vector PDF.
std::unique_ptr<PrintDocument> OpenPdfFile(const DeviceContext& dc, const std::string& path);
// An SVG drawing, in dots of the page's resolution.
std::unique_ptr<PrintDocument> OpenSvgFile(const DeviceContext& dc, const std::string& path);
// A PNG picture on white paper, one pixel a dot, drawn by a plugin that is loaded the
// first time (a program that writes none loads no Qt Gui); throws where it cannot be.
std::unique_ptr<PrintDocument> OpenPngFile(const DeviceContext& dc, const std::string& path);
// Told as each PNG written from now on is written out, band by band; none when empty.
void SetPngProgress(BandProgress progress);
