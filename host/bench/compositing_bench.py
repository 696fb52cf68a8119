"""What the host's window gives up by never compositing (its hardware-acceleration policy), against
the same window with the GL compositor (test builds' --accelerated-compositing) for our UI:
the window's pixels of the sign-in page as the X server shows them (compared exactly), and the
frame rate the page sees during a CSS transition. Screenshots are kept in HALVEX_BENCH_OUT (default: a
temporary folder, printed) for a look by eye.

Run under host/tests/window/run_window_tests.sh --script with the automation build; the capture
tool comes from HALVEX_WINDOW_CAPTURE."""

import os
import pathlib
import statistics
import subprocess
import tempfile

from host_harness import Host, UserFolders
from webdriver_client import wait_until

RUNS = int(os.environ.get("HALVEX_BENCH_RUNS", "5"))
WINDOW_CAPTURE = os.environ["HALVEX_WINDOW_CAPTURE"]

# Moves a box across the page with a 600 ms CSS transition and counts the animation frames the
# page gets until the transition ends.
TRANSITION_FPS = """
const done = arguments[0];
const box = document.createElement('div');
box.style.cssText = 'position:fixed;left:0;top:0;width:200px;height:200px;background:#4f46e5;' +
                    'transition:transform 600ms linear,opacity 600ms linear';
document.body.appendChild(box);
let frames = 0;
let running = true;
const count = () => { frames += 1; if (running) requestAnimationFrame(count); };
requestAnimationFrame(() => requestAnimationFrame(() => {
    const start = performance.now();
    box.addEventListener('transitionend', () => {
        running = false;
        const seconds = (performance.now() - start) / 1000;
        box.remove();
        done({ fps: frames / seconds, seconds });
    }, { once: true });
    requestAnimationFrame(count);
    box.style.transform = 'translateX(600px)';
    box.style.opacity = '0.5';
}));
"""


def sign_in_page_shown(host):
    return host.run("return location.hash === '#/auth' && document.querySelector('h2')?.textContent === 'Sign in'"
                    " && document.fonts.status === 'loaded'"
                    " && [...document.images].every((image) => image.complete && image.naturalWidth > 0)")


def measure(extra_args, out_dir, label):
    folders = UserFolders()
    host = Host(folders, extra_args=extra_args)
    try:
        wait_until(lambda: sign_in_page_shown(host), message="the sign-in page")
        # Two animation frames after the page settled: everything is painted.
        host.run_async("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));")
        capture = out_dir / f"sign-in-{label}.png"
        subprocess.run([WINDOW_CAPTURE, host.window_ids()[0], str(capture)], check=True)
        screenshot = capture.read_bytes()
        fps = statistics.median(host.run_async(TRANSITION_FPS)["fps"] for _ in range(RUNS))
    finally:
        host.close()
        folders.cleanup()
    return screenshot, fps


def main():
    out_dir = pathlib.Path(os.environ.get("HALVEX_BENCH_OUT") or tempfile.mkdtemp(prefix="halvex-compositing-"))
    out_dir.mkdir(parents=True, exist_ok=True)
    composited_shot, composited_fps = measure(["--accelerated-compositing"], out_dir, "composited")
    host_shot, host_fps = measure([], out_dir, "not-composited")
    print(f"sign-in page screenshots identical: {composited_shot == host_shot} (kept in {out_dir})")
    print(f"frames per second during a CSS transition: composited {composited_fps:.1f},"
          f" not composited (the host) {host_fps:.1f} (medians of {RUNS})")


if __name__ == "__main__":
    main()
