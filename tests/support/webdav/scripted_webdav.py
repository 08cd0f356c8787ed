#!/usr/bin/env python3
"""A WebDAV server for tests that answers what a sound server never would.

Usage: scripted_webdav.py PASSWORD

Listens on 127.0.0.1 at a port the system picks and prints "listening on
PORT". Any user name with PASSWORD is accepted (HTTP Basic); without it the
answer is 401. Paths:

  PROPFIND /            the folders and files below, folders and files interleaved
  PROPFIND /hostile/    hostile hrefs: names that climb out ("../x.mid",
                        "%2E%2E"), hold a slash ("a%2Fb.mid"), control
                        characters, invalid UTF-8, a direction override,
                        a name too long, entries outside or below the
                        folder, an entity that must not be expanded, a
                        repeated name; and "ok.mid", which is fine
  PROPFIND /broken/     no XML at all
  PROPFIND /short/      a listing whose reply stops half-way
  GET /ok.mid, /hostile/ok.mid   a small file
  GET /false-length.mid says 2 GiB, sends 1000 bytes and closes
  GET /cut-short.mid    says 5000 bytes, sends 2000 and closes
  GET /stall.mid        says 5000 bytes, sends 100 and then nothing for a minute
  GET /moved.mid        a redirect to file:///etc/passwd
"""

import base64
import http.server
import socketserver
import sys
import time

PASSWORD = sys.argv[1].encode()
OK_MIDI = b"MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x04\x00\xff\x2f\x00"


def response(href, collection=False, length=None, etag='"1"'):
    kind = "<D:collection/>" if collection else ""
    size = "" if length is None else f"<D:getcontentlength>{length}</D:getcontentlength>"
    return (f"<D:response><D:href>{href}</D:href><D:propstat><D:prop>"
            f"<D:resourcetype>{kind}</D:resourcetype>{size}<D:getetag>{etag}</D:getetag>"
            f"<D:getlastmodified>Mon, 01 Jan 2024 00:00:00 GMT</D:getlastmodified>"
            f"</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>")


def multistatus(responses, doctype=""):
    return ('<?xml version="1.0" encoding="utf-8"?>' + doctype +
            '<D:multistatus xmlns:D="DAV:">' + "".join(responses) + "</D:multistatus>").encode()


LISTINGS = {
    # Folders and files interleaved, and a file that is no song.
    "/": multistatus([
        response("/", True),
        response("/ok.mid", length=len(OK_MIDI)),
        response("/hostile/", True),
        response("/false-length.mid", length=1000),
        response("/broken/", True),
        response("/notes.txt", length=10),
        response("/cut-short.mid", length=5000),
        response("/short/", True),
        response("/stall.mid", length=5000),
        response("/moved.mid", length=10),
    ]),
    "/hostile/": multistatus([
        response("/hostile/", True),
        response("/hostile/ok.mid", length=len(OK_MIDI)),
        response("/hostile/../x.mid"),
        response("/hostile/%2E%2E/y.mid"),
        response("/hostile/%2E%2E", True),
        response("/hostile/a%2Fb.mid"),
        response("/hostile/a%5Cb.mid"),
        response("/hostile/line%0Abreak.mid"),
        response("/hostile/nul%00.mid"),
        response("/hostile/bad%FF%FEutf8.mid"),
        response("/hostile/over%C0%AFlong.mid"),
        response("/hostile/%E2%80%AEdim.kar"),
        response("/hostile/" + "n" * 300 + ".mid"),
        response("/hostile/deeper/below.mid"),
        response("/elsewhere/outside.mid"),
        response("http://other.example/hostile/remote.mid"),
        response("/hostile/&xxe;.mid"),
        response("/hostile/ok.mid"),
    ], doctype='<!DOCTYPE x [<!ENTITY xxe SYSTEM "file:///etc/passwd">]>'),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def authorised(self):
        header = self.headers.get("Authorization", "")
        if header.startswith("Basic "):
            try:
                _, _, password = base64.b64decode(header[6:]).partition(b":")
                if password == PASSWORD:
                    return True
            except ValueError:
                pass
        self.send_response(401)
        self.send_header("WWW-Authenticate", 'Basic realm="test"')
        self.send_header("Content-Length", "0")
        self.end_headers()
        return False

    def reply(self, status, body, length=None, content_type="application/xml; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_PROPFIND(self):
        length = int(self.headers.get("Content-Length", "0"))
        if length:
            self.rfile.read(length)
        if not self.authorised():
            return
        path = self.path
        if self.headers.get("Depth") == "0":
            self.reply(207, multistatus([response(path, True)]))
        elif path in LISTINGS:
            self.reply(207, LISTINGS[path])
        elif path == "/broken/":
            self.reply(207, b"this is not a multistatus document")
        elif path == "/short/":
            body = multistatus([response("/short/", True), response("/short/a.mid", length=10)])
            self.reply(207, body[: len(body) // 2], length=len(body))
            self.close_connection = True
        else:
            self.reply(404, b"")

    def do_GET(self):
        if not self.authorised():
            return
        if self.path in ("/ok.mid", "/hostile/ok.mid"):
            self.reply(200, OK_MIDI, content_type="audio/midi")
        elif self.path == "/false-length.mid":
            self.reply(200, b"M" * 1000, length=2 * 1024 * 1024 * 1024, content_type="audio/midi")
            self.close_connection = True
        elif self.path == "/cut-short.mid":
            self.reply(200, b"M" * 2000, length=5000, content_type="audio/midi")
            self.close_connection = True
        elif self.path == "/moved.mid":
            self.send_response(302)
            self.send_header("Location", "file:///etc/passwd")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/stall.mid":
            self.reply(200, b"M" * 100, length=5000, content_type="audio/midi")
            time.sleep(60)
            self.close_connection = True
        else:
            self.reply(404, b"")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(f"listening on {server.server_address[1]}\n", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
