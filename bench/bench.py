#!/usr/bin/env python3
"""Runs the benchmarks against a release build and prints a Markdown table.
Every figure is set against a reference measured in the same run."""
import base64
import http.client
import json
import os
import platform
import shutil
import ssl
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

from reference import curl_download
from served import post_route, start_content_server, start_nginx

build = os.path.abspath(sys.argv[1])
# "pages" as a second argument: the catalogue pages with the window shown alone.
everything = sys.argv[2:] != ["pages"]
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
bench = os.path.join(build, "bench", "vantorix-bench")
floor = os.path.join(build, "bench", "bench-floor")
environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
rows = []


def time_to_paint(command, env=None):
    """Seconds from starting the process to its "painted" line."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=env or environment, text=True)
    elapsed = None
    for line in process.stdout:
        if line.strip() == "painted":
            elapsed = time.perf_counter() - start
            break
    process.wait()
    return elapsed


def startup_medians(first, second, runs=41, second_env=None):
    """Median start-up of two programs, run alternately so both see the same machine."""
    times = ([], [])
    for _ in range(runs):
        times[0].append(time_to_paint(first))
        times[1].append(time_to_paint(second, second_env))
    return statistics.median(times[0]), statistics.median(times[1])


def network_libraries(program):
    """Where the libraries that the program links and the floor does not (libcurl
    and Qt Network, which bring their own) are loaded from; None where ldd
    cannot tell."""
    listed = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    found = []
    for name in ("libcurl", "libQt6Network"):
        paths = [line.split("=>")[1].split()[0] for line in listed.splitlines()
                 if line.strip().startswith(name) and "=>" in line]
        if not paths:
            return None
        found.append(paths[0])
    return found


def profiles_manifest(count):
    """Two categories of five device types, count profiles in all."""
    per_device = count // 10
    return {f"Category {c}": {f"Device {d}": {f"Profile {c}-{d}-{p}": f"p{c}{d}{p}.streamDeckProfile"
                                              for p in range(per_device)}
                              for d in range(5)}
            for c in range(2)}


def peak_rss_kib(command):
    out = subprocess.run(["/usr/bin/time", "-f", "%M", *command], capture_output=True, text=True)
    return int(out.stderr.strip().splitlines()[-1])


def shown_page(command, env):
    """The page's and the bare page's milliseconds, what a visit keeps (KiB), the first visit's
    milliseconds."""
    env = {k: v for k, v in env.items() if k != "xvfb"}
    result = subprocess.run(command, capture_output=True, text=True, env=env, check=True)
    for line in result.stderr.splitlines():
        if line.startswith("listened:"):
            print(line, file=sys.stderr)
    line = next(l for l in result.stdout.splitlines() if l.startswith("shown-page "))
    _, _, page_ms, bare_ms, kept_heap, kept_resident, first_ms = line.split()
    return float(page_ms), float(bare_ms), float(kept_heap), float(kept_resident), float(first_ms)


def server_answer_ms(origin, ca, path):
    """The content server's answer to one request on a kept connection, a page visit's
    spacing apart: median milliseconds, as a client that costs next to nothing sees it."""
    address = urllib.parse.urlparse(origin)
    connection = http.client.HTTPSConnection(address.hostname, address.port,
                                             context=ssl.create_default_context(cafile=ca))
    times = []
    for _ in range(31):
        time.sleep(0.01)
        start = time.perf_counter()
        connection.request("GET", path)
        connection.getresponse().read()
        times.append(time.perf_counter() - start)
    connection.close()
    return statistics.median(times) * 1000


def shown_page_displays(work):
    """An Xvfb screen of a laptop's size for the accessibility runs, or None without Xvfb."""
    if not (shutil.which("Xvfb") and shutil.which("dbus-run-session")
            and os.path.exists("/usr/libexec/at-spi-bus-launcher")):
        print("no Xvfb, dbus-run-session or at-spi-bus-launcher: no accessibility rows",
              file=sys.stderr)
        return None
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1366x768x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as displayed:
        number = displayed.readline().strip()
    env = {k: v for k, v in os.environ.items()
           if k not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
    env.update(QT_QPA_PLATFORM="xcb", DISPLAY=f":{number}",
               XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    env["xvfb"] = xvfb
    return env


def main():
    work = tempfile.mkdtemp()
    origin, ca, stop_server = start_content_server(work)
    try:
        if everything:
            # 1. Start-up against the floor.
            program, floor_time = startup_medians([bench, "startup"], [floor])
            rows.append(("Start-up to the painted Home page", f"{program * 1000:.1f} ms",
                         f"floor program {floor_time * 1000:.1f} ms",
                         f"{program / floor_time:.2f}x", "within 1.10x"))
            # The same floor with the program's network libraries loaded: what is
            # left is the program's own start-up.
            libraries = network_libraries(bench)
            if libraries:
                program, loaded = startup_medians(
                    [bench, "startup"], [floor],
                    second_env=dict(environment, LD_PRELOAD=" ".join(libraries)))
                rows.append(("Start-up, against the floor with libcurl and Qt Network loaded",
                             f"{program * 1000:.1f} ms",
                             f"floor program with them {loaded * 1000:.1f} ms",
                             f"{program / loaded:.2f}x", "for information"))

            # 2. Install Profiles page at four sizes.
            arguments = []
            for count in (10, 100, 1000, 5000):
                body = json.dumps(profiles_manifest(count)).encode()
                path = os.path.join(work, f"manifest-{count}.json")
                with open(path, "wb") as f:
                    f.write(body)
                post_route(origin, ca, {"path": f"/b{count}/attachments/profiles/manifest.json",
                                        "status": 200, "body_base64": base64.b64encode(body).decode()})
                arguments += [str(count), f"{origin}/b{count}", path]
            out = subprocess.run([bench, "catalogue", ca, *arguments], capture_output=True, text=True,
                                 env=environment, check=True).stdout
            for line in out.splitlines():
                if not line.startswith("catalogue "):
                    continue
                _, count, page_ms, bare_ms = line.split()
                count, page_ms, bare_ms = int(count), float(page_ms), float(bare_ms)
                rows.append((f"Install Profiles page, {count} profiles",
                             f"{page_ms:.1f} ms ({page_ms * 1000 / count:.0f} µs a profile)",
                             f"bare widgets {bare_ms:.1f} ms ({bare_ms * 1000 / count:.0f} µs a profile)",
                             f"{page_ms / bare_ms:.2f}x", "flat per profile; 1,000 within 2x"))

        # 2b. The catalogue pages with the window shown: from the Home button's
        # click to the page's first paint, fetch included, against a bare page
        # of the same styled buttons; trusting the system's own bundle (with the
        # test server's authority added), as the program does.
        samples = os.path.join(root, "docs", "samples")
        with open(os.path.join(samples, "realistic-profiles-manifest.json"), "rb") as f:
            realistic_profiles = f.read()
        with open(os.path.join(samples, "realistic-icons-manifest.json"), "rb") as f:
            realistic_icons = f.read()
        many_packs = json.dumps({f"Pack {i}": f"{i}.streamDeckIconPack"
                                 for i in range(1, 10001)}).encode()
        system_bundle = os.path.realpath(ssl.get_default_verify_paths().openssl_cafile)
        bundle = os.path.join(work, "system-and-test.pem")
        with open(bundle, "wb") as out_file:
            for part in (system_bundle, ca):
                with open(part, "rb") as f:
                    out_file.write(f.read())
        shapes = [("realistic", realistic_profiles, realistic_icons, "within 1.2x"),
                  ("10,000 entries", json.dumps(profiles_manifest(10000)).encode(), many_packs,
                   "within 2 s")]
        screen = shown_page_displays(work)
        # The pages' manifests come from nginx, as from a real content server,
        # with the content server's certificate; from the content server where
        # nginx is missing.
        nginx = start_nginx(work, os.path.dirname(ca))
        pages_origin = nginx[0] if nginx else origin
        print(f"pages served by {'nginx' if nginx else 'the content server'}", file=sys.stderr)
        try:
            for number, (shape, profiles_body, icons_body, target) in enumerate(shapes):
                prefix = f"/shown{number}"
                for kind, body in (("profiles", profiles_body), ("icons", icons_body)):
                    path = f"{prefix}/attachments/{kind}/manifest.json"
                    if nginx:
                        os.makedirs(os.path.dirname(nginx[1] + path), exist_ok=True)
                        with open(nginx[1] + path, "wb") as served:
                            served.write(body)
                    else:
                        post_route(origin, ca, {"path": path, "status": 200,
                                                "body_base64": base64.b64encode(body).decode()})
                for kind, title in (("profiles", "Install Profiles"),
                                    ("icons", "Install Icons Pack")):
                    page_ms, bare_ms, kept_heap, kept_resident, first_ms = shown_page(
                        [bench, "shown-page", bundle, pages_origin + prefix, kind], environment)
                    rows.append((f"{title} page, {shape}, click to first paint",
                                 f"{page_ms:.1f} ms, fetch included (first visit, with the "
                                 f"connection, {first_ms:.0f} ms); kept once left "
                                 f"{kept_heap:.0f} KiB heap, {kept_resident:.0f} KiB resident "
                                 "a visit",
                                 f"bare styled buttons {bare_ms:.1f} ms",
                                 f"{page_ms / bare_ms:.2f}x", target))
                    if shape == "realistic":
                        # What of the fetch is not the program's: the server's answer
                        # and the system's proxy lookup, which every fetch asks.
                        answer = server_answer_ms(
                            pages_origin, ca, f"{prefix}/attachments/{kind}/manifest.json")
                        lookup = subprocess.run(
                            [bench, "proxy-lookup", pages_origin + prefix], capture_output=True,
                            text=True, env=environment, check=True).stdout.split()[1]
                        own = page_ms - answer - float(lookup)
                        rows.append((f"{title} page, realistic, without the fetch's parts that "
                                     "are not the program's",
                                     f"{own:.1f} ms (server's answer {answer:.2f} ms, system "
                                     f"proxy lookup {float(lookup):.2f} ms)",
                                     f"bare styled buttons {bare_ms:.1f} ms",
                                     f"{own / bare_ms:.2f}x", "for information"))
                    if screen is None:
                        continue
                    # The same under X, without and then with a screen reader's
                    # events asked for on the accessibility bus.
                    quiet, quiet_bare, _, _, _ = shown_page(
                        [bench, "shown-page", bundle, pages_origin + prefix, kind], screen)
                    heard, heard_bare, _, _, _ = shown_page(
                        ["dbus-run-session", "--", "sh", "-c",
                         '/usr/libexec/at-spi-bus-launcher --launch-immediately & sleep 1; '
                         'exec "$@"', "sh",
                         bench, "shown-page", bundle, pages_origin + prefix, kind, "listened"],
                        dict(screen, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
                    rows.append((f"{title} page, {shape}, a screen reader listening (Xvfb)",
                                 f"{heard:.1f} ms", f"no one listening {quiet:.1f} ms",
                                 f"{heard / quiet:.2f}x", "within 1.5x"))
                    # Qt's own cost of the same buttons heard: the bare page, in
                    # the same two runs.
                    rows.append((f"{title} page, {shape}, a screen reader listening, the bare "
                                 "page", f"bare styled buttons {heard_bare:.1f} ms",
                                 f"no one listening {quiet_bare:.1f} ms",
                                 f"{heard_bare / quiet_bare:.2f}x", "for information"))
        finally:
            if screen is not None:
                screen["xvfb"].terminate()
            if nginx:
                nginx[2]()

        if everything:
            # 3. A 512 MiB download against curl.
            size = 512 * 1024 * 1024
            big = origin + "/big.streamDeckIconPack"
            post_route(origin, ca, {"path": "/big.streamDeckIconPack", "mode": "generated",
                                    "size": size})
            curl_target = os.path.join(work, "curl.bin")

            def app_download():
                out = subprocess.run([bench, "download", ca, big], capture_output=True,
                                     text=True, env=environment, check=True).stdout
                line = next(l for l in out.splitlines() if l.startswith("download "))
                _, seconds, growth = line.split()
                return float(seconds), int(growth)

            # Alternating, so that all three see the same machine and the same disk.
            curl_times, flushed_times, app_times, growths = [], [], [], []
            for _ in range(5):
                curl_times.append(curl_download(big, ca, curl_target, flush=False))
                flushed_times.append(curl_download(big, ca, curl_target, flush=True))
                seconds, growth = app_download()
                app_times.append(seconds)
                growths.append(growth)
            app_time = statistics.median(app_times)
            curl_time, flushed_time = statistics.median(curl_times), statistics.median(flushed_times)
            mib = size / (1024 * 1024)
            rows.append(("512 MiB download, throughput", f"{mib / app_time:.0f} MiB/s",
                         f"curl -o, file flushed {mib / flushed_time:.0f} MiB/s",
                         f"{flushed_time / app_time:.2f}x", "at least 0.95x, the same work"))
            rows.append(("512 MiB download, throughput", f"{mib / app_time:.0f} MiB/s",
                         f"curl -o, not flushed {mib / curl_time:.0f} MiB/s",
                         f"{curl_time / app_time:.2f}x", "for information"))
            rows.append(("512 MiB download, peak memory growth", f"{max(growths) / 1024:.1f} MiB",
                         "", "", "under 64 MiB"))

            # 4. The costliest manifests of at most 1 MiB: memory while one is fetched and parsed.
            limit = 1 << 20
            def fill(head, item, tail):
                return head + item * ((limit - len(head) - len(tail)) // len(item)) + tail
            shapes = {
                "1 MiB of [": b"[" * limit,
                "empty arrays": fill(b"[", b"[],", b"[]]"),
                "empty objects": fill(b"[", b"{},", b"{}]"),
                "numbers": fill(b"[", b"0,", b"0]"),
                "profiles, short names": fill(b'{"c":{"d":{', b'"":"",', b'"":""}}}'),
            }
            worst = None
            for name, body in shapes.items():
                path = "/manifest-" + name.replace(" ", "-").replace(",", "").replace("[", "b")
                post_route(origin, ca, {"path": path, "status": 200,
                                        "body_base64": base64.b64encode(body).decode()})
                out = subprocess.run([bench, "manifest", ca, origin + path], capture_output=True,
                                     text=True, env=environment, check=True).stdout
                line = next(l for l in out.splitlines() if l.startswith("manifest "))
                _, parsed, seconds, growth = line.split()
                print(f"manifest {name}: parsed {parsed}, {float(seconds) * 1000:.0f} ms, "
                      f"{int(growth) / 1024:.1f} MiB", file=sys.stderr)
                if worst is None or int(growth) > worst[1]:
                    worst = (name, int(growth), float(seconds))
            rows.append(("Manifest of 1 MiB, peak memory growth (worst shape)",
                         f"{worst[1] / 1024:.1f} MiB ({worst[0]}, {worst[2] * 1000:.0f} ms)", "", "",
                         "under 64 MiB"))

            # 5. Memory per round trip to a sub-page and back.
            out = subprocess.run([bench, "navigation"], capture_output=True, text=True,
                                 env=environment, check=True).stdout
            rows.append(("Memory per round trip (Link to Blender and back)",
                         f"{float(out.split()[1]):.1f} KiB", "100 round trips", "",
                         "pages are kept by design"))
    finally:
        stop_server()
        shutil.rmtree(work, ignore_errors=True)

    print(f"Machine: {platform.machine()}, {os.cpu_count()} cores, {platform.platform()}")
    print()
    print("| Measure | Program | Reference | Ratio | Target |")
    print("|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
