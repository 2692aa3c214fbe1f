#pragma once

// ENet is started once per process and shared by the co-op transport and the
// LAN discovery sockets: each holder takes one count and gives it back once.
bool StartNetwork();
void ReleaseNetwork();

// The number of holders right now (for tests and diagnostics).
unsigned NetworkStartCount();
