"""Headless Chromium driven through the DevTools protocol: the browser build's tests use it.

Serves a folder on 127.0.0.1, opens pages at a phone's size, sends real touch events and
calls the page's driver (window.sortieDrive).
"""
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.data': 'application/octet-stream'}

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        # Cross-origin isolation: the page's clock reads to 5 us instead of 100 us, which the
        # frame profiler's sections need (the page loads nothing from elsewhere).
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        super().end_headers()


def serve(folder, port=0):
    """Serves folder on 127.0.0.1; returns (server, base address)."""
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, 'http://127.0.0.1:%d/' % server.server_address[1]


def find_chromium():
    for name in (os.environ.get('SORTIE_CHROMIUM'), 'chromium', 'chromium-browser', 'google-chrome'):
        if name and shutil.which(name):
            return shutil.which(name)
    raise RuntimeError('no Chromium found: install chromium or set SORTIE_CHROMIUM')


def free_port():
    s = socket.socket()
    s.bind(('127.0.0.1', 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Browser:
    """One headless Chromium with a profile folder of its own (its IndexedDB survives reloads)."""

    def __init__(self, profile=None):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix='sortie-chromium-')
        self.port = free_port()
        args = [find_chromium(), '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--remote-debugging-port=%d' % self.port, '--user-data-dir=' + self.profile,
                '--no-first-run', '--no-default-browser-check', '--disable-gpu-sandbox',
                '--autoplay-policy=no-user-gesture-required', '--enable-logging=stderr', '--v=0', 'about:blank']
        if os.geteuid() == 0:
            args.insert(1, '--no-sandbox')  # Chromium refuses to run as root inside its sandbox
        self.log = open(os.path.join(self.profile, 'chromium.log'), 'w')
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 30
        while True:
            try:
                tabs = json.load(urllib.request.urlopen('http://127.0.0.1:%d/json' % self.port, timeout=2))
                page = next(t for t in tabs if t.get('type') == 'page')
                break
            except Exception:
                if time.time() > deadline or self.proc.poll() is not None:
                    raise RuntimeError('Chromium did not start (see %s)' % self.log.name)
                time.sleep(0.2)
        self.tab = Tab(page, self.port)

    def close(self):
        self.tab.close_socket()
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.log.close()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def new_tab(self, url):
        """Another tab of the same browser (same profile, same storage) opened at url."""
        req = urllib.request.Request('http://127.0.0.1:%d/json/new?%s' % (self.port, url), method='PUT')
        return Tab(json.load(urllib.request.urlopen(req, timeout=10)), self.port)

    def __getattr__(self, name):
        # The first tab's methods are the browser's: b.eval, b.drive, b.touch...
        return getattr(self.__dict__['tab'], name)


class Tab:
    """One page of the browser, through its own DevTools connection."""

    def __init__(self, target, port=None):
        self.id = target['id']
        self.port = port
        self.ws = websocket.create_connection(target['webSocketDebuggerUrl'], timeout=120, suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.send('Runtime.enable')
        self.send('Page.enable')

    def close_socket(self):
        try:
            self.ws.close()
        except Exception:
            pass

    def close(self):
        """Closes the tab itself, as a player closing it would."""
        self.close_socket()
        urllib.request.urlopen('http://127.0.0.1:%d/json/close/%s' % (self.port, self.id), timeout=10).read()

    def send(self, method, **params):
        self.next_id += 1
        my = self.next_id
        self.ws.send(json.dumps({'id': my, 'method': method, 'params': params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get('id') == my:
                if 'error' in msg:
                    raise RuntimeError('%s: %s' % (method, msg['error']))
                return msg.get('result', {})
            if msg.get('method') == 'Runtime.consoleAPICalled':
                self.console.append(' '.join(str(a.get('value', a.get('description', ''))) for a in msg['params']['args']))

    def phone(self, width, height, scale):
        """The page's viewport as a phone's: CSS pixels, device scale, touch."""
        self.send('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=scale,
                  mobile=True, screenOrientation={'type': 'landscapePrimary', 'angle': 90})
        self.send('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)

    def open(self, url):
        self.send('Page.navigate', url=url)

    def eval(self, expression):
        r = self.send('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=True)
        if 'exceptionDetails' in r:
            raise RuntimeError('page: %s' % r['exceptionDetails'].get('exception', {}).get('description', r['exceptionDetails']))
        return r.get('result', {}).get('value')

    def wait_for(self, expression, timeout=60, what=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                v = self.eval(expression)
                if v:
                    return v
            except RuntimeError:
                pass
            time.sleep(0.05)
        raise TimeoutError('timed out waiting for %s' % (what or expression))

    def drive(self, command):
        """One driver command (a dict) through the page's function; the answer as a dict."""
        line = json.dumps(command)
        answer = self.eval('window.sortieDrive(%s)' % json.dumps(line))
        return json.loads(answer)

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(x, y, id)] in CSS pixels."""
        pts = [{'x': x, 'y': y, 'id': i, 'radiusX': 4, 'radiusY': 4, 'force': 1} for x, y, i in points]
        self.send('Input.dispatchTouchEvent', type=kind, touchPoints=pts)

    def screenshot(self, path):
        data = self.send('Page.captureScreenshot', format='png')['data']
        with open(path, 'wb') as f:
            f.write(base64.b64decode(data))
