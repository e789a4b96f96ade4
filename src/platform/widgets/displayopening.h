#pragma once

// While one lives (around the making of the QApplication): where Qt can open no display
// that the environment names (a DISPLAY or Wayland socket where nothing answers), it
// would abort with advice to reinstall the application; the user is told instead which
// display did not answer, and the program ends with status 1. Qt's own words of the
// platform's trouble are kept out of the terminal meanwhile, and said in that line.
class DisplayOpening {
public:
    DisplayOpening();
    ~DisplayOpening();
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;
};
