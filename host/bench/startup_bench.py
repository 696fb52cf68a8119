"""Cold start to the start page's load event, and resident memory of all processes (host + WebKit
web + network processes) at that moment: halvex-agent against a bare WebKitGTK window of our own
(bare_window) loading the same index.html from plain files, side by side in one run, medians of
several runs, each with fresh per-user folders. The host never composites (hardware-acceleration
policy NEVER); the bare window is measured with WebKit's default and with compositing disabled by
the environment (WEBKIT_DISABLE_COMPOSITING_MODE=1), so the host is compared with both.

Run under host/tests/window/run_window_tests.sh --script (display and D-Bus session); the host
binary and the dist folder come from its arguments, the baseline from HALVEX_BARE_WINDOW."""

import os
import pathlib
import statistics
import subprocess
import tempfile
import time

from host_harness import descendants_of, is_running
from webdriver_client import wait_until

RUNS = int(os.environ.get("HALVEX_BENCH_RUNS", "5"))
AGENT = os.environ["HALVEX_HOST_BINARY"]
BARE = os.environ["HALVEX_BARE_WINDOW"]
DIST = os.environ["HALVEX_DIST_DIR"]


def resident_kib(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def start_once(command, extra_env):
    """Seconds from exec to the load event, and MiB resident in the process tree then."""
    with tempfile.TemporaryDirectory(prefix="halvex-startup-bench-") as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
                   XDG_CONFIG_HOME=f"{home}/config", **extra_env)
        start = time.monotonic()
        process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        for line in process.stdout:
            if "page loaded: " in line:
                break
        else:
            raise RuntimeError(f"{command[0]} exited before its page loaded")
        elapsed = time.monotonic() - start
        processes = [process.pid, *descendants_of(process.pid)]
        memory = sum(resident_kib(pid) for pid in processes if is_running(pid)) / 1024
        process.terminate()
        process.communicate(timeout=30)
        wait_until(lambda: not any(map(is_running, processes)), timeout=30, message="the programs to exit")
    return elapsed, memory


def main():
    programs = {
        "bare window": ([BARE, DIST], {}),
        "bare window, compositing off": ([BARE, DIST], {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}),
        "halvex-agent": ([AGENT], {}),
    }
    # Round by round, one start of each program, so that load from elsewhere on the machine falls
    # on all of them alike.
    runs = {name: [] for name in programs}
    for _ in range(RUNS):
        for name, (command, extra_env) in programs.items():
            runs[name].append(start_once(command, extra_env))
    results = {name: (statistics.median(r[0] for r in found), statistics.median(r[1] for r in found))
               for name, found in runs.items()}
    print(f"{'':30s} {'start s':>8s} {'RSS MiB':>8s}   (medians of {RUNS})")
    for name, (seconds, mib) in results.items():
        print(f"{name:30s} {seconds:8.3f} {mib:8.1f}")
    agent_time, agent_memory = results["halvex-agent"]
    for baseline in ("bare window", "bare window, compositing off"):
        base_time, base_memory = results[baseline]
        print(f"halvex-agent / {baseline}: time {agent_time / base_time:.2f}x (goal <= 1.15x),"
              f" memory {agent_memory / base_memory:.2f}x (goal <= 1.10x)")


if __name__ == "__main__":
    main()
