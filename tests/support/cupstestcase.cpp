/*
 * Prepares a print test class once, before its first test function.
 */
#include "cupstestcase.h"

#include "printjob.h"
#include "printservice.h"

#include <QtTest>

void CupsTestCase::initTestCase() {
    REQUIRE_PRINT_SERVICE();
    CreateTagKinds();
}
