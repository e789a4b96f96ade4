#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

enum TPrinterOrientation { poPortrait, poLandscape };

// What the user chose for the current printer in the printer setup dialog.
struct PrinterSettings {
    std::string paperKey; // the printer's own name of the paper; empty: its default paper
    // Unset: the printer's own default orientation.
    std::optional<TPrinterOrientation> orientation;
    int copies = 1;
    // Further options for the queue, as lp's -o name=value gives them ("ColorModel", "RGB").
    std::vector<std::pair<std::string, std::string>> jobOptions;

    bool operator==(const PrinterSettings& o) const {
        return paperKey == o.paperKey && orientation == o.orientation && copies == o.copies &&
               jobOptions == o.jobOptions;
    }
    bool operator!=(const PrinterSettings& o) const { return !(*this == o); }
};
