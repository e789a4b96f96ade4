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

// What a read or a hand-over says when the service stays silent for its time limit.
inline QString NoAnswerMessage(int limitSeconds) {
    return QString("The print service did not answer within %1 seconds.").arg(limitSeconds);
}
