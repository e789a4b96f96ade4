#pragma once

#include <QIcon>
#include <QPixmap>

// The window's pictures, drawn from their SVG at build time (see src/CMakeLists.txt) at
// the sizes that screens and task bars ask for: the window needs no SVG renderer.

// The logo, 130 pixels square, on a screen of pixelRatio.
QPixmap Logo(qreal pixelRatio);

// The program's icon, read at the size asked for each time and never kept: the window
// system holds its own copy.
QIcon ProgramIcon();
