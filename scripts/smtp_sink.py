#!/usr/bin/python3
"""A loopback SMTP server that keeps every mail it is sent.

usage: smtp_sink.py LOG [PORT]

Listens on 127.0.0.1:PORT (a free port when PORT is 0 or left out), prints
"smtp sink ready on <port>" once it accepts connections, and appends one
JSON line per accepted mail to LOG:
  {"mail_from": ..., "rcpt_tos": [...], "data": "<the message>",
   "auth": {"mechanism": ..., "login": ..., "password": ...} or null}
It offers AUTH PLAIN and LOGIN without TLS and accepts any credentials,
recording them, so that a test can check what a client authenticated with.
Stops on SIGTERM or SIGINT.  Used by the tests and the demo.
"""
import asyncio
import json
import signal
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Sink:
    def __init__(self, log_path):
        self.log_path = log_path

    async def handle_DATA(self, server, session, envelope):
        auth = getattr(session, "auth_data", None)
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "data": envelope.content.decode("utf-8", "replace"),
            "auth": auth,
        }
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(record) + "\n")
        return "250 OK"


def remember_credentials(server, session, envelope, mechanism, auth_data):
    if not isinstance(auth_data, LoginPassword):
        return AuthResult(success=False)
    return AuthResult(success=True, auth_data={
        "mechanism": mechanism,
        "login": auth_data.login.decode("utf-8", "replace"),
        "password": auth_data.password.decode("utf-8", "replace"),
    })


async def serve(log_path, port):
    sink = Sink(log_path)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(sink, hostname="smtp-sink", authenticator=remember_credentials,
                     auth_require_tls=False, auth_exclude_mechanism=["CRAM-MD5"]),
        "127.0.0.1", port)
    stop = loop.create_future()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set_result, None)
    print("smtp sink ready on %d" % server.sockets[0].getsockname()[1], flush=True)
    await stop
    server.close()


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    asyncio.run(serve(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 0))


if __name__ == "__main__":
    main()
