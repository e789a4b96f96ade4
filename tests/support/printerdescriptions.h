#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Printer descriptions as Debian ships them, for tests that print through them.

// The PPD text of a file, or of an entry of a driver program under /usr/lib/cups/driver
// ("openprinting-ppds:0/ppd/openprinting/Oki/OK5700_a.ppd"); empty when not installed.
QByteArray PpdText(const QString& source);

// The numbers of the line *keyword paper: "*ImageableArea A5: "13 13 407 582"".
QList<double> PpdNumbers(const QByteArray& ppd, const QString& keyword, const QString& paper);

// The text with paper's *ImageableArea replaced by area (four numbers, as the PPD gives
// them: left, bottom, right, top).
QByteArray WithImageableArea(QByteArray ppd, const QString& paper, const QString& area);

// The text without paper's own entry, only its variants ("A5.Duplex"), and with paper as
// the default that it names.
QByteArray WithOnlyVariantsOf(const QByteArray& ppd, const QString& paper);

// Whole dots: a dot that the area holds only in part is no printable dot.
int WholeDots(double points, int dpi);
