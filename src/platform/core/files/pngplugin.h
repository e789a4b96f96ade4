#pragma once

#include "platform/core/files/pngwriter.h"

#include <QObject>

// The PNG writer's plugin: the one part of the print path that draws with Qt Gui.
class PngWriterPlugin : public QObject, public PngWriter {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LANTERNFOLD_PNG_WRITER_IID)
    Q_INTERFACES(PngWriter)

public:
    std::unique_ptr<PrintDocument> Open(const DeviceContext& dc, const std::string& path,
                                        BandProgress progress) override;
};
