#pragma once

#include "platform/core/errors.h"

#include <QString>

// The message of the failure that a call ends with; empty when it succeeds.
template <class Call> QString FailureOf(Call&& call) {
    try {
        call();
    } catch (const Exception& e) {
        return QString::fromStdString(e.Message());
    }
    return {};
}
