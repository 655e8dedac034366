#!/usr/bin/env python3
"""A 512 MiB download with the window shown and its bar painting, against curl
writing and flushing the same file, both from OpenSSL's s_server on loopback,
fast enough not to set the pace. Prints one Markdown table row.

Usage: download_shown.py BUILD_FOLDER"""
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from reference import curl_download

build = os.path.abspath(sys.argv[1])
bench = os.path.join(build, "bench", "vantorix-bench")
environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
size = 512 * 1024 * 1024


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    work = tempfile.mkdtemp()
    served = os.path.join(work, "served")
    icons = os.path.join(served, "attachments", "icons")
    os.makedirs(icons)
    with open(os.path.join(icons, "manifest.json"), "w") as manifest:
        manifest.write('{"Big Pack": "big.streamDeckIconPack"}')
    with open(os.path.join(icons, "big.streamDeckIconPack"), "wb") as big:
        big.truncate(size)
    cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    port = free_port()
    server = subprocess.Popen(["openssl", "s_server", "-accept", f"127.0.0.1:{port}", "-cert", cert,
                               "-key", key, "-WWW", "-quiet"], cwd=served,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    origin = f"https://127.0.0.1:{port}"
    try:
        big = origin + "/attachments/icons/big.streamDeckIconPack"
        curl_target = os.path.join(work, "curl.bin")

        def shown():
            out = subprocess.run([bench, "shown-download", cert, origin], capture_output=True,
                                 text=True, env=environment, check=True).stdout
            _, seconds, paints = next(l for l in out.splitlines()
                                      if l.startswith("shown-download ")).split()
            return float(seconds), int(paints)

        curl_times, app_times, paints = [], [], []
        for _ in range(5):
            curl_times.append(curl_download(big, cert, curl_target, flush=True))
            seconds, painted = shown()
            app_times.append(seconds)
            paints.append(painted)
        app, curl = statistics.median(app_times), statistics.median(curl_times)
        mib = size / (1024 * 1024)
        print(f"| 512 MiB download, window shown | {mib / app:.0f} MiB/s, "
              f"{statistics.median(paints)} paint events | curl -o, file flushed "
              f"{mib / curl:.0f} MiB/s | {app / curl:.2f}x the time | within 1.05x |")
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
