"""A test FTP server on 127.0.0.1 and a free port, for the end-to-end tests of FTP sites.

Prints "PORT <n>" once it listens, then serves until it is killed. Modes:
  normal    MLSD offered (FEAT lists MLST)
  nomlsd    no MLST in FEAT and no MLSD: clients must use LIST
  silent    accepts connections and never says anything
  cut       listings stop in the middle and the transfer is aborted
  slow      every listing waits --delay-ms first
  tls       explicit TLS (AUTH TLS), with a certificate for 127.0.0.1 written to --cert
  fake      every folder exists and lists the text of --listing with LIST (no MLSD)
"""
import argparse
import os
import socket
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def without_mlsd(base):
    cmds = {k: v for k, v in base.proto_cmds.items() if k not in ("MLST", "MLSD")}
    return type("NoMlsd", (base,), {"proto_cmds": cmds})


def cut_handler(base):
    class Cut(base):
        def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
            whole = b"".join(data.iterator) if isproducer else data

            class HalfThenFail:
                sent = False

                def more(self):
                    if self.sent:
                        raise IOError("listing cut off")
                    self.sent = True
                    return whole[: max(1, len(whole) // 2)]

            return base.push_dtp_data(self, HalfThenFail(), isproducer=True, file=file, cmd=cmd)

    return Cut


def slow_handler(base, delay):
    class Slow(base):
        def ftp_MLSD(self, path):
            time.sleep(delay)
            return base.ftp_MLSD(self, path)

        def ftp_LIST(self, path):
            time.sleep(delay)
            return base.ftp_LIST(self, path)

    return Slow


def fake_handler(base, listing):
    class Fake(without_mlsd(base)):
        def ftp_CWD(self, path):
            self.respond('250 "%s" is the current directory.' % path)

        def ftp_LIST(self, path):
            self.push_dtp_data(listing, isproducer=False, cmd="LIST")

    return Fake


def make_certificate(path):
    from OpenSSL import crypto

    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(int(time.time()))
    cert.gmtime_adj_notBefore(-3600)
    cert.gmtime_adj_notAfter(86400)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
    ])
    cert.sign(key, "sha256")
    with open(path, "wb") as out:
        out.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    with open(path + ".key", "wb") as out:
        out.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
        out.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    return path + ".key"


def silent():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    kept = []
    while True:
        conn, _ = listener.accept()
        kept.append(conn)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--mode", default="normal")
    parser.add_argument("--user", action="append", default=[])
    parser.add_argument("--delay-ms", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--listing")
    parser.add_argument("--log")
    parser.add_argument("--host", default="127.0.0.1")
    args = parser.parse_args()
    if args.mode == "silent":
        silent()
        return
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(args.root)
    for pair in args.user:
        # A user whose name is a folder of the root has that folder as home.
        name, password = pair.split(":", 1)
        home = os.path.join(args.root, name)
        authorizer.add_user(name, password, home if os.path.isdir(home) else args.root, perm="elr")
    handler = FTPHandler
    if args.mode == "tls":
        from pyftpdlib.handlers import TLS_FTPHandler

        from OpenSSL import SSL

        handler = TLS_FTPHandler
        handler.certfile = make_certificate(args.cert)
        handler.tls_control_required = True
        handler.tls_data_required = True
        # The data connections of this server fail under TLS 1.3.
        handler.ssl_options = (handler.ssl_options or 0) | SSL.OP_NO_TLSv1_3
    elif args.mode == "nomlsd":
        handler = without_mlsd(FTPHandler)
    elif args.mode == "cut":
        handler = cut_handler(FTPHandler)
    elif args.mode == "slow":
        handler = slow_handler(FTPHandler, args.delay_ms / 1000.0)
    elif args.mode == "fake":
        with open(args.listing, "rb") as f:
            handler = fake_handler(FTPHandler, f.read())
    handler.authorizer = authorizer
    handler.banner = "test server ready"
    import logging

    logging.basicConfig(filename=args.log or "/dev/null", level=logging.INFO)
    server = FTPServer((args.host, 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
