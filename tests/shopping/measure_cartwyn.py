#!/usr/bin/env python3
"""Start-up and memory figures of Cartwyn, run inside scripts/x11-session.

    scripts/x11-session python3 tests/shopping/measure_cartwyn.py <bin folder> [runs]

Copies Cartwyn into a temporary folder with a config.ini naming a local
server of the thirteen pages, then reports per run: milliseconds from the
start of the process to the first paint of its frame (from the program's
"cartwyn.startup" log line), and, once every page has been served and the
engine has settled, the memory of Cartwyn and all its engine processes
(PSS and RSS summed). Figures only; nothing is asserted.
"""
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

PATHS = """/cartsoft/mall/mall.htm /cartsoft/pindao/pindao.htm
/cartsoft/paihangbang/paihangbang.htm /cartsoft/dianpu/1f.htm /cartsoft/dianpu/2f.htm
/cartsoft/dianpu/3f.htm /cartsoft/dianpu/4f.htm /cartsoft/search/tmall.htm
/cartsoft/search/360buy.htm /cartsoft/search/dangdang.htm /cartsoft/tuangou/tuangou.htm
/cartsoft/zhifu/zhifu.htm /cartsoft/express/express2.htm""".split()

served = set()


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        served.add(self.path)
        super().do_GET()


def tree(pid):
    pids = [pid]
    for p in pids:
        try:
            with open(f"/proc/{p}/task/{p}/children") as f:
                pids += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return pids


def memory_kib(pids):
    pss = rss = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        pss += int(line.split()[1])
                    elif line.startswith("Rss:"):
                        rss += int(line.split()[1])
        except OSError:
            pass
    return pss, rss


def main():
    bin_dir = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    work = tempfile.mkdtemp(prefix="cartwyn-measure-")
    site = os.path.join(work, "site")
    for p in PATHS:
        os.makedirs(os.path.dirname(site + p), exist_ok=True)
        with open(site + p, "w") as f:
            f.write(f"<html><head><title>{p}</title></head><body><form><input name=q></form></body></html>")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             lambda *a: Handler(*a, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    prog_dir = os.path.join(work, "prog")
    os.makedirs(prog_dir)
    shutil.copy(os.path.join(bin_dir, "Cartwyn"), prog_dir)
    with open(os.path.join(prog_dir, "config.ini"), "w") as f:
        f.write(f"[Maker]\r\nWebHost=127.0.0.1:{server.server_address[1]}\r\n")
    env = dict(os.environ, QT_LOGGING_RULES="cartwyn.startup.info=true",
               QT_MESSAGE_PATTERN="%{category}: %{message}")
    env.setdefault("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox")
    for run in range(runs):
        served.clear()
        t0 = time.monotonic()
        proc = subprocess.Popen([os.path.join(prog_dir, "Cartwyn")], cwd=prog_dir, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        paint_ms = None
        for line in proc.stderr:
            if "cartwyn.startup" in line and "first paint" in line:
                paint_ms = (time.monotonic() - t0) * 1000
                break
        threading.Thread(target=lambda: proc.stderr.read(), daemon=True).start()
        deadline = time.monotonic() + 120
        while not set(PATHS) <= served and time.monotonic() < deadline:
            time.sleep(0.1)
        loaded_ms = (time.monotonic() - t0) * 1000
        time.sleep(5)  # let the engine finish laying out and painting
        pids = tree(proc.pid)
        pss, rss = memory_kib(pids)
        print(f"run {run + 1}: first paint {paint_ms:.0f} ms; all 13 pages served after "
              f"{loaded_ms:.0f} ms; {len(pids)} processes, PSS {pss / 1024:.1f} MiB, "
              f"RSS {rss / 1024:.1f} MiB", flush=True)
        proc.terminate()
        proc.wait(timeout=30)
    server.shutdown()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
