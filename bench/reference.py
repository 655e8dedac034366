"""The reference the download benchmarks set the program against: curl -o,
with its file then flushed to disk, as the program's is. bench.py and
download_shown.py both time it here."""
import os
import subprocess
import time


def curl_download(url, ca, target, flush=True):
    """Seconds for curl -o to fetch url into target, trusting the authority in
    ca; with flush, until its file is also flushed to disk. The file is then
    removed."""
    start = time.perf_counter()
    subprocess.run(["curl", "-s", "--cacert", ca, "-o", target, url], check=True)
    if flush:
        with open(target, "rb") as f:
            os.fdatasync(f.fileno())
    elapsed = time.perf_counter() - start
    os.remove(target)
    return elapsed
