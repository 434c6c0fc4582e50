// Termination requests: SIGTERM and SIGINT only ask the program to stop, so
// that it ends through its normal shutdown. A second one ends it at once.
#pragma once

// Installs the handlers and unblocks both signals (a parent may have blocked
// them); one already pending is taken as a request at once.
void GVP_signals_install();
// True once a termination signal has arrived.
bool GVP_signals_stop_requested();
