"""The browser build's figures for bench/run, as one JSON line:
download size (gzip), page load to an interactive main menu, mission 24's game logic per frame,
heap allocations per steady frame.

usage: measure.py DIST
"""
import gzip
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402


def download_bytes(dist):
    total, files = 0, {}
    for name in sorted(os.listdir(dist)):
        with open(os.path.join(dist, name), 'rb') as f:
            n = len(gzip.compress(f.read(), 9))
        files[name] = n
        total += n
    return total, files


def load_ms(b, base):
    """Navigation to the main menu taking taps, the splash's own 5 s wait left out: the page,
    the download, the compile, the content, the store, the splash's first frame, then the
    menu's load and first frame."""
    b.send('Network.enable')
    b.send('Network.setCacheDisabled', cacheDisabled=True)
    t0 = time.perf_counter()
    b.open(base + 'index.html?drive&seed=1')
    b.wait_for('window.sortieStarted', 120, 'the game to start')
    ready = b.eval('window.sortieStarted')  # ms since navigation, by the page's own clock
    t1 = time.perf_counter()
    b.drive({'cmd': 'step', 'frames': 1})
    b.drive({'cmd': 'load', 'scene': 'MainMenu'})
    b.drive({'cmd': 'step', 'frames': 1})
    after = (time.perf_counter() - t1) * 1000
    return ready + after, {'toSplashMs': ready, 'menuMs': after, 'wallMs': (time.perf_counter() - t0) * 1000}


def logic_ms(b, base, seconds, runs=3):
    """Mission 24 under the bot, nothing drawn (as the native figure is taken): the page's own
    clock around the frames, the profiler off, so its clock reads (a call out to the page each)
    weigh nothing. The median of a few runs; the machine is shared."""
    per_run = []
    for _ in range(runs):
        b.open(base + 'index.html?drive&headless&seed=1&autoplay&scene=Gameplay&mission=23')
        b.wait_for('window.sortieStarted', 120, 'the mission to start')
        b.drive({'cmd': 'step', 'seconds': 2})
        frames = int(round(seconds * 60))
        ms = b.eval("(() => { const t = performance.now(); window.sortieDrive(JSON.stringify({cmd: 'step', frames: %d}));"
                    " return performance.now() - t; })()" % frames)
        per_run.append(ms / frames)
    return sorted(per_run)[len(per_run) // 2], {'runsMs': per_run, 'frames': int(round(seconds * 60))}


def allocations_per_frame(b, base):
    """Heap allocations in steady frames of mission 24, drawn: two steps of different length,
    so what a driver command allocates itself cancels out."""
    b.open(base + 'index.html?drive&seed=1&autoplay&scene=Gameplay&mission=23')
    b.wait_for('window.sortieStarted', 120, 'the mission to start')
    b.drive({'cmd': 'step', 'seconds': 2})
    count = "Module.ccall('sortie_allocations', 'number', [], [])"
    per = []
    for n in (60, 120):
        before = b.eval(count)
        b.drive({'cmd': 'step', 'frames': n})
        per.append(b.eval(count) - before)
    return (per[1] - per[0]) / 60.0


def main():
    dist = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 12
    total, files = download_bytes(dist)
    server, base = browser.serve(dist)
    out = {'downloadBytes': total, 'files': files}
    b = browser.Browser()
    try:
        b.phone(915, 412, 2.6)
        out['loadMs'], out['load'] = load_ms(b, base)
        out['logicMs'], profile = logic_ms(b, base, seconds)
        out['logicFrames'] = profile['frames']
        out['logicRunsMs'] = profile['runsMs']
        # Drawn frames, the renderer's included; a small screen keeps the software GL quick.
        b.phone(640, 288, 1)
        out['allocationsPerFrame'] = allocations_per_frame(b, base)
    finally:
        b.close()
        server.shutdown()
    print(json.dumps(out))


if __name__ == '__main__':
    main()
