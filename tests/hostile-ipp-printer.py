#!/usr/bin/env python3
"""A network printer that answers IPP badly, for the tests:
    hostile-ipp-printer.py KIND PORT
KIND is what every answer does:
    trickle   a valid answer that never ends: one attribute a second
    huge      a valid answer of 64 MiB
    cutoff    half an answer, then the connection closed
    silent    the request read, then nothing, connection left open
    garbage   an answer that is not IPP at all
It listens on 127.0.0.1:PORT until it is killed."""

import socket
import struct
import sys
import threading
import time

HUGE_BYTES = 64 * 1024 * 1024


def attribute(tag, name, value):
    name = name.encode()
    value = value.encode() if isinstance(value, str) else value
    return struct.pack(">BH", tag, len(name)) + name + struct.pack(">H", len(value)) + value


def answer_start(request_id):
    return (struct.pack(">BBHI", 2, 0, 0, request_id) + b"\x01" +
            attribute(0x47, "attributes-charset", "utf-8") +
            attribute(0x48, "attributes-natural-language", "en") + b"\x04" +
            attribute(0x41, "printer-name", "Hostile"))


def filler(index):
    return attribute(0x41, "printer-info", "filler %08d " % index + "x" * 200)


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        more = conn.recv(65536)
        if not more:
            return None
        data += more
    head, body = data.split(b"\r\n\r\n", 1)
    length = 0
    chunked = False
    for line in head.split(b"\r\n")[1:]:
        key, _, value = line.partition(b":")
        if key.strip().lower() == b"content-length":
            length = int(value.strip())
        if key.strip().lower() == b"transfer-encoding" and b"chunked" in value.lower():
            chunked = True
    if chunked:
        while not body.endswith(b"0\r\n\r\n"):
            more = conn.recv(65536)
            if not more:
                break
            body += more
        # The request id sits in the first chunk, after its size line.
        body = body.split(b"\r\n", 1)[1] if b"\r\n" in body else body
    else:
        while len(body) < length:
            more = conn.recv(65536)
            if not more:
                break
            body += more
    return struct.unpack(">I", body[4:8])[0] if len(body) >= 8 else 1


def head(extra):
    return ("HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n%s\r\n" % extra).encode()


def serve(kind, conn):
    with conn:
        while True:
            request_id = read_request(conn)
            if request_id is None:
                return
            start = answer_start(request_id)
            if kind == "silent":
                time.sleep(3600)
            elif kind == "garbage":
                conn.sendall(head("Content-Length: 24\r\n") + b"this is not an answer..\n")
            elif kind == "cutoff":
                whole = start + b"".join(filler(i) for i in range(100)) + b"\x03"
                conn.sendall(head("Content-Length: %d\r\n" % len(whole)) + whole[:len(whole) // 2])
                return
            elif kind == "huge":
                one = len(filler(0))
                count = HUGE_BYTES // one
                conn.sendall(head("Content-Length: %d\r\n" % (len(start) + count * one + 1)) + start)
                block = 1000
                for first in range(0, count, block):
                    conn.sendall(b"".join(filler(i) for i in range(first, min(count, first + block))))
                conn.sendall(b"\x03")
            elif kind == "trickle":
                conn.sendall(head("Transfer-Encoding: chunked\r\n"))
                piece = start
                index = 0
                while True:
                    conn.sendall(b"%x\r\n%s\r\n" % (len(piece), piece))
                    time.sleep(1)
                    piece = filler(index)
                    index += 1


def main():
    kind, port = sys.argv[1], int(sys.argv[2])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(kind, conn), daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except (BrokenPipeError, ConnectionResetError, KeyboardInterrupt):
        pass
