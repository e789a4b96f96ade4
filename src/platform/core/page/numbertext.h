#pragma once

#include <QByteArray>

// A number as page descriptions write it: a whole number without a point, otherwise
// at most `decimals` places with no trailing zeros.
void AppendNumber(QByteArray& out, double value, int decimals = 4);
