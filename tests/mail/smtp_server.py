#!/usr/bin/python3
"""A real SMTP server on loopback for the mail tests (aiosmtpd).

    smtp_server.py FOLDER [--port N] [--user U --password P] [--starttls CERT KEY | --tls CERT KEY]

Listens on 127.0.0.1 (a free port unless --port), prints the port on one line, and writes every mail it
accepts into FOLDER as N.* files, decoded by Python's own email package so that the tests compare with an
independent reading: N.eml (as received), N.envelope (sender, then each recipient), N.headers (each field
"Name: decoded value"), N.body (the text part, UTF-8), N.parts (type and file name of each enclosure, one a
line) with N.part-K (its bytes), and N.done last. Quits when its standard input closes, or after 240 s.
"""
import argparse
import asyncio
import email
import email.header
import email.policy
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.rename(path + ".tmp", path)


class Handler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        n = str(self.count)
        raw = envelope.original_content or envelope.content
        write(self.folder, n + ".eml", raw)
        write(self.folder, n + ".envelope",
              "\n".join([envelope.mail_from] + list(envelope.rcpt_tos)).encode() + b"\n")
        message = email.message_from_bytes(raw, policy=email.policy.compat32)
        lines = []
        for name, value in message.items():
            decoded = str(email.header.make_header(email.header.decode_header(value)))
            lines.append(name + ": " + decoded)
        write(self.folder, n + ".headers", ("\n".join(lines) + "\n").encode())
        body = b""
        parts = []
        k = 0
        for part in message.walk():
            if part.is_multipart():
                continue
            filename = part.get_filename()
            if part.get_content_type() == "text/plain" and filename is None and not body:
                charset = part.get_content_charset() or "us-ascii"
                body = part.get_payload(decode=True).decode(charset).encode("utf-8")
                continue
            k += 1
            if filename is not None:
                filename = str(email.header.make_header(email.header.decode_header(filename)))
            parts.append(part.get_content_type() + "\t" + (filename or ""))
            write(self.folder, n + ".part-" + str(k), part.get_payload(decode=True))
        write(self.folder, n + ".body", body)
        write(self.folder, n + ".parts", ("".join(p + "\n" for p in parts)).encode())
        write(self.folder, n + ".done", b"")
        return "250 OK"


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--starttls", nargs=2)
    parser.add_argument("--tls", nargs=2)
    options = parser.parse_args()

    handler = Handler(options.folder)
    context = None
    files = options.starttls or options.tls
    if files:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(files[0], files[1])

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (auth_data.login.decode() == options.user and auth_data.password.decode() == options.password)
        return AuthResult(success=ok, handled=False)

    def factory():
        kwargs = {}
        if options.user:
            kwargs.update(authenticator=authenticate, auth_required=True, auth_require_tls=bool(options.starttls))
        if options.starttls:
            kwargs.update(tls_context=context, require_starttls=True)
        return SMTP(handler, hostname="localhost", **kwargs)

    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, "127.0.0.1", options.port,
                                      ssl=context if options.tls else None)
    print(server.sockets[0].getsockname()[1], flush=True)

    done = loop.create_future()
    loop.add_reader(sys.stdin.fileno(), lambda: done.done() or (not os.read(sys.stdin.fileno(), 4096) and done.set_result(None)))
    try:
        await asyncio.wait_for(done, 240)
    except asyncio.TimeoutError:
        pass
    server.close()


asyncio.run(main())
