"""Serves the browser build on 127.0.0.1 until interrupted: serve.py DIST [--port N]."""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument('dist')
parser.add_argument('--port', type=int, default=8080)
a = parser.parse_args()
try:
    server, base = browser.serve(a.dist, a.port)
except OSError:
    server, base = browser.serve(a.dist, 0)  # the usual port is taken: any free one
print('Sortie is served at %sindex.html (Ctrl-C stops it)' % base, flush=True)
try:
    while True:
        time.sleep(3600)
except KeyboardInterrupt:
    server.shutdown()
