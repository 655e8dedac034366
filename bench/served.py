"""The tests' HTTPS content server (tests/support/content_server.py), from
which the benchmarks serve their manifests and files: bench.py and
download_shown.py both start it here."""
import json
import os
import shutil
import socket
import ssl
import subprocess
import sys
import time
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


def start_nginx(work, certificates):
    """Starts nginx (Debian's nginx-light) on 127.0.0.1 over HTTPS, serving the
    files under work/www with the content server's certificate, as a real
    content server answers. Gives its origin, the folder it serves and a
    function that stops it; None where nginx is not installed."""
    nginx = shutil.which("nginx") or ("/usr/sbin/nginx" if os.path.exists("/usr/sbin/nginx")
                                      else None)
    if nginx is None:
        return None
    folder = os.path.join(work, "nginx")
    served = os.path.join(work, "www")
    os.makedirs(os.path.join(folder, "logs"), exist_ok=True)
    os.makedirs(served, exist_ok=True)
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    with open(os.path.join(folder, "nginx.conf"), "w") as conf:
        conf.write(f"""
{"user root;" if os.geteuid() == 0 else ""}
worker_processes 1;
daemon off;
pid {folder}/nginx.pid;
error_log {folder}/logs/error.log;
events {{ worker_connections 64; }}
http {{
    access_log off;
    default_type application/json;
    client_body_temp_path {folder}/body;
    proxy_temp_path {folder}/proxy;
    fastcgi_temp_path {folder}/fastcgi;
    uwsgi_temp_path {folder}/uwsgi;
    scgi_temp_path {folder}/scgi;
    server {{
        listen 127.0.0.1:{port} ssl;
        ssl_certificate {certificates}/server.pem;
        ssl_certificate_key {certificates}/server.key;
        root {served};
    }}
}}
""")
    process = subprocess.Popen([nginx, "-p", folder, "-c", os.path.join(folder, "nginx.conf")],
                               stderr=subprocess.DEVNULL)
    for _ in range(100):
        with socket.socket() as attempt:
            if attempt.connect_ex(("127.0.0.1", port)) == 0:
                break
        time.sleep(0.05)

    def stop():
        process.terminate()
        process.wait()

    return f"https://127.0.0.1:{port}", served, stop
