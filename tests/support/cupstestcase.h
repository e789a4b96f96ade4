#pragma once

#include <QObject>

// The test object of a test that prints through the private print service: the whole
// test skips where there is none, and the program's tag kinds are made, as its start
// makes them. A test that needs more before its first function starts with this.
class CupsTestCase : public QObject {
    Q_OBJECT

protected slots:
    void initTestCase();
};
