// Whether a service of the recorder may move to a port.
//
// Used before a changed service port is stored (the web, SSH, HTTPS and
// RTSP ports of "/7051"; the P2P, HTTPS and SNMP pages).  The rule:
//
// - A port outside 1 to 65535 is never free.
// - The PoE camera ports are never free: with the parameter "max_poe_num"
//   4, 8 or 16, the ports 23001 to 23000 + max_poe_num belong to the PoE
//   cameras (any other value: no such range).
// - Otherwise the port is free unless another socket holds it: a bind to
//   the wildcard address (IPv4 0.0.0.0, and IPv6 :: where the system has
//   IPv6) fails with EADDRINUSE.  The TCP test sets SO_REUSEADDR, so a
//   connection of the past lingering in TIME_WAIT does not count, while a
//   listener does.  Any other failure (EACCES for a port below 1024
//   without privilege, no socket at all) does not make a port busy: the
//   test answers only whether someone holds it.
//
// The test binds and closes at once, without listening, and needs no shell
// or file; concurrent requests do not disturb each other.  A port the
// caller's own service already holds reads as busy, so callers test only a
// port that differs from the stored one.
#pragma once

// protocol: IPPROTO_TCP or IPPROTO_UDP.
bool port_is_free(int port, int protocol);
