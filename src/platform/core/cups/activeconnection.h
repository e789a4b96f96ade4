/*
 * Registers a connection with the hand-over under its lock and clears it on destruction; declared
 * after the connection, it goes first, leaving no dangling pointer.
 */
#pragma once

#include "platform/core/cups/cupsconnection.h"
#include "platform/core/cups/cupshandover.h"

#include <mutex>

// The connection that an abort interrupts, while it lives.
class ActiveConnection {
public:
    ActiveConnection(CupsHandOver& handOver, CupsConnection& connection) : handOver_(handOver) {
        std::lock_guard<std::mutex> lock(handOver_.activeLock_);
        handOver_.active_ = &connection;
        // An abort flagged before this registration could not reach this connection through
        // active_.
        if (handOver_.aborted_)
            connection.Interrupt();
    }
    ~ActiveConnection() {
        std::lock_guard<std::mutex> lock(handOver_.activeLock_);
        // Null, not the previous pointer: nested objects on one hand-over would leave the outer
        // connection unregistered.
        handOver_.active_ = nullptr;
    }
    ActiveConnection(const ActiveConnection&) = delete;
    ActiveConnection& operator=(const ActiveConnection&) = delete;

private:
    CupsHandOver& handOver_;
};
