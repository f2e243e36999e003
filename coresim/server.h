// The daemon socket: coresim listens on "/var/run/kxsocket" under NVR_ROOT
// and serves every connection on a thread of its own, logging each message
// and sending the planner's replies back on the same connection.
#pragma once

#include "plan.h"

// Serves until SIGINT or SIGTERM, then removes the socket.  Prints the
// ready line on stdout once the socket accepts.  Returns the exit status.
int serve(reply_planner plan);
