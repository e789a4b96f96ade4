#pragma once

// What both programs ask of the C library for the whole process, first thing in main:
// - every freed block wiped (WipeFreedMemory): libcups and Qt free copies of a password
//   unwiped;
// - one heap for all threads: each short-lived helper thread (the read-ahead, the
//   hand-over, the log's writer) would otherwise keep a heap of its own, 64 MiB of
//   address space and half a megabyte resident, for as long as the program runs.
void SetProcessPolicy();
