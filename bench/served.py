"""The tests' HTTPS content server (tests/support/content_server.py), from
which the benchmarks serve their manifests and files: bench.py and
download_shown.py both start it here."""
import json
import os
import ssl
import subprocess
import sys
import urllib.request

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
server_script = os.path.join(root, "tests", "support", "content_server.py")


def start_content_server(work):
    """Starts the server with its state under work. Gives its HTTPS origin, the
    authority its certificate comes from, and a function that stops it."""
    folder = os.path.join(work, "server")
    subprocess.run([sys.executable, server_script, "start", folder], check=True)

    def stop():
        subprocess.run([sys.executable, server_script, "stop", folder])

    try:
        with open(os.path.join(folder, "server.json")) as f:
            origin = f"https://127.0.0.1:{json.load(f)['https']}"
    except BaseException:
        stop()
        raise
    return origin, os.path.join(folder, "ca.pem"), stop


def post_route(origin, ca, route):
    """Tells the server how to answer one path (content_server.py says how)."""
    context = ssl.create_default_context(cafile=ca)
    request = urllib.request.Request(origin + "/__routes__", data=json.dumps(route).encode())
    urllib.request.urlopen(request, context=context).read()
