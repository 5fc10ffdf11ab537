#!/usr/bin/env python3
"""A local HTTPS server for the feed fetch tests.

Makes a test certificate authority and a server certificate for the calendar hosts in FOLDER
(with openssl), listens on 127.0.0.1 on a free port, prints "PORT CA-FILE" and serves until it
is killed. What it answers depends on the first path segment after the host's prefix (see
`answer`). Every response is deterministic; the slow ones stall on purpose.
"""

import http.server
import os
import socketserver
import ssl
import subprocess
import sys
import datetime
import itertools
import threading
import time

# Names the certificate covers. www.google.com is left out on purpose: a host the certificate
# does not name must fail the check. sorvik-test.invalid never resolves: only a test build that
# honours the connect-to variable reaches the server under that name.
HOSTS = ["sorvik-test.invalid", "calendar.google.com", "calendar.ya.ru", "calendar.yandex.ru", "calendar.yandex.com",
         "calendar.yandex.by", "calendar.yandex.kz", "calendar.yandex.uz", "calendar.yandex.com.tr"]
LIMIT = 10485760


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder):
    ca_key, ca_pem = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, pem = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_pem,
        "-days", "2", "-subj", "/CN=Sorvik Test CA",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=calendar")
    with open(ext, "w") as f:
        f.write("subjectAltName=" + ",".join("DNS:" + h for h in HOSTS) + "\n")
        f.write("extendedKeyUsage=serverAuth\n")
    run("openssl", "x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
        "-out", pem, "-days", "2", "-extfile", ext)
    return ca_pem, pem, key


def calendar(extra=""):
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + extra +
            "BEGIN:VEVENT\r\nSUMMARY:Встреча\r\nDTSTART:20270101T100000Z\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n").encode()


TODAY_SERIAL = itertools.count(1)


def today_calendar():
    """Events around the server's local today; the issue number grows with every download."""
    today = datetime.date.today()
    tomorrow = today + datetime.timedelta(days=1)
    day = lambda d: d.strftime("%Y%m%d")
    serial = next(TODAY_SERIAL)
    events = [
        ("plan", "DTSTART;VALUE=DATE:" + day(today), "DTEND;VALUE=DATE:" + day(tomorrow), "Планёрка дня", "", ""),
        ("call", "DTSTART:" + day(today) + "T000000", "DTEND:" + day(today) + "T003000", "Созвон с командой",
         "https://teams.microsoft.com/l/meetup-join/19%3ameeting_test", "Повестка: итоги недели"),
        ("issue", "DTSTART;VALUE=DATE:" + day(today), "DTEND;VALUE=DATE:" + day(tomorrow),
         "Выпуск %d" % serial, "", ""),
    ]
    text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Sorvik test//RU\r\n"
    for uid, start, end, summary, place, description in events:
        text += "BEGIN:VEVENT\r\nUID:" + uid + "\r\n" + start + "\r\n" + end + "\r\nSUMMARY:" + summary + "\r\n"
        if place:
            text += "LOCATION:" + place + "\r\n"
        if description:
            text += "DESCRIPTION:" + description + "\r\n"
        text += "END:VEVENT\r\n"
    return (text + "END:VCALENDAR\r\n").encode()


def sized_calendar(size):
    head, tail = b"BEGIN:VCALENDAR\r\nX-FILL:", b"\r\nEND:VCALENDAR"
    return head + b"x" * (size - len(head) - len(tail)) + tail


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", headers=(), length=True):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        if body:
            self.wfile.write(body)

    def stream(self, body, piece=65536):
        """A 200 without a length: the client learns the size only by reading."""
        self.send_response(200)
        self.send_header("Connection", "close")
        self.end_headers()
        for i in range(0, len(body), piece):
            try:
                self.wfile.write(body[i:i + piece])
            except OSError:
                return

    def do_GET(self):
        # The kind of answer is the path segment after "/calendar/ical/" or "/export/".
        path = self.path
        for prefix in ("/calendar/ical/", "/export/", "/"):
            if path.startswith(prefix):
                path = path[len(prefix):]
                break
        kind = path.split("/")[0].split("?")[0].split(".")[0]
        seen = ("X-REQUEST:" + self.path + "\r\nX-HOST:" + self.headers.get("Host", "") + "\r\nX-AGENT:" +
                self.headers.get("User-Agent", "") + "\r\nX-COOKIE:" + self.headers.get("Cookie", "") +
                "\r\nX-AUTH:" + self.headers.get("Authorization", "") + "\r\n")
        if kind == "good":
            self.send(200, calendar(seen), [("Content-Type", "text/calendar"),
                                            ("Set-Cookie", "session=1; Secure")])
        elif kind == "today":
            self.send(200, today_calendar(), [("Content-Type", "text/calendar")])
        elif kind == "bom":
            self.send(200, b"\xef\xbb\xbf\xef\xbb\xbf\r\n" + calendar(seen) + b"\n")
        elif kind == "moved":
            self.send(301, b"moved", [("Location", "https://calendar.google.com/calendar/ical/good/basic.ics")])
        elif kind == "found":
            self.send(302, b"", [("Location", "https://calendar.google.com/calendar/ical/good/basic.ics")])
        elif kind == "busy":
            self.send(429, b"slow down", [("Retry-After", "60")])
        elif kind == "broken":
            self.send(500, b"oops")
        elif kind == "unavailable":
            self.send(503, b"later")
        elif kind == "missing":
            self.send(404, b"no such calendar")
        elif kind == "teapot":
            self.send(418, b"")
        elif kind == "exact":
            self.stream(sized_calendar(LIMIT))
        elif kind == "over":
            self.stream(sized_calendar(LIMIT + 1))
        elif kind == "overlength":
            # Says its length up front.
            self.send(200, sized_calendar(LIMIT + 1))
        elif kind == "latin":
            self.send(200, b"BEGIN:VCALENDAR\r\nSUMMARY:Caf\xe9\r\nEND:VCALENDAR\r\n")
        elif kind == "page":
            self.send(200, b"<html><body>sign in</body></html>")
        elif kind == "empty":
            self.send(200, b"")
        elif kind == "stall":
            # Headers and a little of the body, then nothing.
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"BEGIN:VCALENDAR\r\n")
            self.wfile.flush()
            time.sleep(120)
        elif kind == "silent":
            # The request is read but no answer ever comes.
            time.sleep(120)
        elif kind == "trickle":
            # Two bytes a second: fast enough for the speed floor, too slow for the whole limit.
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            for _ in range(120):
                try:
                    self.wfile.write(b"xx")
                    self.wfile.flush()
                except OSError:
                    return
                time.sleep(1)
        elif kind == "cut":
            # A 200 that ends before its announced length.
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"BEGIN:VCALENDAR\r\n")
            self.wfile.flush()
            self.connection.shutdown(2)
        else:
            self.send(404, b"unknown")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # clients that give up half way are what some tests do


def main():
    folder = sys.argv[1]
    ca_pem, pem, key = make_certificates(folder)
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(pem, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], ca_pem, flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        sys.stdin.read()  # ends when the test closes our input or kills us
    finally:
        os._exit(0)


if __name__ == "__main__":
    main()
