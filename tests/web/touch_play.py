"""The browser build in headless Chromium at a phone's size, played by real touch events.

A fresh profile boots to the menu, takes the first run by touch (privacy, a typed name),
earns and spends diamonds, starts mission 1 by taps, and plays it with three fingers at
once (stick, look, FIRE). A reload of the page keeps the name, the diamonds and the
unlock. Screenshots go to the folder given with --shots.

usage: touch_play.py DIST [--shots DIR]
"""
import argparse
import json
import math
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'web'))
import browser  # noqa: E402

DIST = None
SHOTS = None
PHONE = (915, 412, 2.6)  # CSS pixels and device scale of a common 20:9 phone


class Page:
    """The game's page in one browser, driven: time moves only through `step`."""

    def __init__(self, b, base):
        self.b = b
        self.base = base

    def open(self):
        self.b.open(self.base + 'index.html?drive&seed=7')
        self.b.wait_for('window.sortieStarted', 90, 'the game to start')

    def ok(self, **command):
        answer = self.b.drive(command)
        if not answer.get('ok'):
            raise AssertionError('%s -> %s' % (json.dumps(command), json.dumps(answer)))
        return answer

    def step(self, seconds=None, frames=None):
        if frames:
            return self.ok(cmd='step', frames=frames)
        # In pieces: between commands the page gets to show a frame and take its input.
        while seconds > 1.0:
            self.ok(cmd='step', seconds=1.0)
            seconds -= 1.0
        return self.ok(cmd='step', seconds=seconds)

    def get(self, path, component, field):
        return self.ok(cmd='get', path=path, component=component, field=field)['value']

    def text(self, path):
        return self.ok(cmd='text', path=path)['text']

    def pref(self, key, kind='int'):
        return self.ok(cmd='prefs.get', key=key, type=kind)['value']

    def active(self, path):
        return self.ok(cmd='find', path=path)['activeInHierarchy']

    def rect(self, path):
        r = self.b.eval('window.sortieWidgetRect(%s)' % json.dumps(path))
        if not r:
            raise AssertionError('no widget at ' + path)
        return r

    def centre(self, path):
        r = self.rect(path)
        return r['x'] + r['w'] / 2, r['y'] + r['h'] / 2

    def tap(self, path, finger=1):
        """A real finger down and up on the widget, a few frames apart."""
        x, y = self.centre(path)
        self.b.touch('touchStart', [(x, y, finger)])
        self.step(frames=3)
        self.b.touch('touchEnd', [])
        self.step(frames=3)


class BrowserBuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.base = browser.serve(DIST)
        cls.b = browser.Browser()
        cls.b.phone(*PHONE)
        cls.page = Page(cls.b, cls.base)

    @classmethod
    def tearDownClass(cls):
        cls.b.close()
        cls.server.shutdown()

    def shot(self, name):
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            self.b.screenshot(os.path.join(SHOTS, name))

    def test_a_new_player_by_touch_then_a_reload_keeps_the_progress(self):
        p = self.page
        p.open()
        # Boot: the splash, then the menu with the first-run dialogs.
        p.step(5.1)
        self.assertEqual(p.ok(cmd='scene')['name'], 'MainMenu')
        self.assertTrue(p.active('Dialogs/Privacy'))
        self.shot('web-menu-first-run.png')

        # Privacy and a typed name, by touch and the page's keyboard.
        p.tap('Dialogs/Privacy/Card/Accept')
        self.assertFalse(p.active('Dialogs/Privacy'))
        p.tap('Dialogs/EnterName/Card/Field')
        self.b.send('Input.insertText', text='Rook')
        p.step(frames=3)
        p.tap('Dialogs/EnterName/Card/OK')
        self.assertEqual(p.pref('Player_Name', 'string'), 'Rook')
        self.assertEqual(p.text('Canvas/MainScreen/TopBar/Profile/Name'), 'Rook')

        # Diamonds earned by a rewarded video, spent on a weapon in the store.
        p.ok(cmd='ads', network='video', next='finish')
        p.tap('Canvas/MainScreen/FreeDiamonds')
        p.step(0.5)
        p.tap('Canvas/Store/Items/Rows/StoreItemRow[2]')
        p.step(20)
        self.assertEqual(p.pref('Total_Daimonds'), 550)
        p.tap('Canvas/Store/Tab0')
        p.tap('Canvas/Store/Weapons/Rows/StoreWeaponRow[1]/Buy')
        p.tap('Dialogs/StoreConfirm/Card/Yes')
        self.assertEqual(p.pref('unlockAssault_weapon1'), 1)
        self.assertEqual(p.pref('Total_Daimonds'), 250)
        p.tap('Canvas/Store/Header/Back')
        p.step(0.5)
        self.shot('web-menu.png')

        # PLAY, the first mission, Start: all by taps.
        p.ok(cmd='ads', network='primary', next='nofill')
        p.ok(cmd='ads', network='video', next='nofill')
        p.tap('Canvas/MainScreen/Play')
        self.assertTrue(p.active('Canvas/Mode'), 'PLAY did not open the missions')
        p.tap('Canvas/Mode/AssaultPanel/List/Content/MissionButton[0]')
        self.assertTrue(p.active('Canvas/Mode/AssaultPanel/List/Content/MissionButton[0]/Selected'))
        p.tap('Canvas/Mode/AssaultPanel/Details/Next')
        self.assertTrue(p.active('Canvas/Loadout'), 'Next did not open the loadout')
        # An interstitial loaded before the ads ran dry may come first: closed by its X,
        # and Start tapped again, as a player would.
        for attempt in range(3):
            p.tap('Canvas/Loadout/Selected/Start')
            p.step(0.5)
            if p.active('OfflineAds/AdCanvas/Screen'):
                p.tap('OfflineAds/AdCanvas/Screen/Close')
                p.step(0.5)
            if p.ok(cmd='scene')['index'] == 2:
                break
        self.assertEqual(p.ok(cmd='scene')['index'], 2)
        self.play_with_three_fingers()

        # A reload: the same browser profile, so the same IndexedDB.
        flushes = self.b.eval('Module.sortieFlushes || 0')
        self.assertGreater(flushes, 0, 'the store never reached IndexedDB')
        self.b.send('Page.reload', ignoreCache=True)
        time.sleep(0.2)
        p.b.wait_for('window.sortieStarted', 90, 'the game to start again')
        p.step(5.1)
        self.assertEqual(p.ok(cmd='scene')['name'], 'MainMenu')
        self.assertFalse(p.active('Dialogs/Privacy'), 'the privacy notice came back')
        self.assertFalse(p.active('Dialogs/EnterName'), 'the name was asked again')
        self.assertEqual(p.text('Canvas/MainScreen/TopBar/Profile/Name'), 'Rook')
        self.assertEqual(p.pref('Total_Daimonds'), 250)
        self.assertEqual(p.text('Canvas/MainScreen/TopBar/Balance/Amount'), '250')
        self.assertEqual(p.pref('unlockAssault_weapon1'), 1)

    def test_a_browser_that_keeps_nothing_plays_from_memory_and_says_so_once(self):
        b = browser.Browser()
        try:
            b.phone(*PHONE)
            # As some private windows do: the browser's storage refuses to open.
            b.send('Page.addScriptToEvaluateOnNewDocument', source="""
                Object.defineProperty(window, 'indexedDB', { get() {
                    return { open() { throw new DOMException('storage is off in this window', 'InvalidStateError'); } };
                } });""")
            p = Page(b, self.base)
            p.open()
            p.step(5.1)
            self.assertEqual(p.ok(cmd='scene')['name'], 'MainMenu')
            p.tap('Dialogs/Privacy/Card/Accept')
            p.tap('Dialogs/EnterName/Card/OK')
            self.assertTrue(p.pref('Player_Name', 'string').startswith('Guest'))
            notice = b.eval("Module.sortieStoreOk === false && document.getElementById('notice').textContent")
            self.assertIn('will not keep your progress', notice or '')
            log = p.ok(cmd='log')['lines']
            said = [line for line in log if 'will not keep the progress' in line]
            self.assertEqual(len(said), 1, said)
            self.assertFalse(b.eval('Module.sortieFlushes || 0'))
        finally:
            b.close()

    def play_with_three_fingers(self):
        p = self.page
        weapons = '//@PlayerWeapons'
        gun = p.get(weapons, 'PlayerWeapons', 'CurrentWeaponBehaviour')
        self.assertTrue(gun, 'no weapon in hand')
        shots0 = p.get(gun, 'WeaponBehaviour', 'shotsFired')
        yaw0 = p.get('//@PlayerCharacter', 'Transform', 'localEulerAngles')[1]
        pos0 = p.get('//@PlayerCharacter', 'Transform', 'position')
        self.shot('web-mission.png')

        stick = p.centre(p.get('//@TouchStick', 'TouchStick', 'base'))
        look = p.rect('//@TouchLookArea')
        fire_path = self.fire_button()
        fire = p.centre(fire_path)
        for name, r in (('stick', p.rect(p.get('//@TouchStick', 'TouchStick', 'base'))), ('FIRE', p.rect(fire_path))):
            print('%s: %.0f x %.0f CSS px' % (name, r['w'], r['h']))
        # The look finger starts mid-screen, in the look area and clear of the buttons.
        lx, ly = look['x'] + 80, look['y'] + look['h'] * 0.5

        # Three fingers down at once; the stick pushed forward, the look dragged right.
        self.b.touch('touchStart', [(stick[0], stick[1], 1), (lx, ly, 2), (fire[0], fire[1], 3)])
        p.step(frames=2)
        for i in range(1, 31):
            self.b.touch('touchMove', [(stick[0], stick[1] - 40, 1), (lx + i * 4, ly, 2), (fire[0], fire[1], 3)])
            p.step(frames=2)
        self.shot('web-mission-three-fingers.png')
        p.step(1.0)
        self.b.touch('touchEnd', [])
        p.step(frames=3)

        shots = p.get(gun, 'WeaponBehaviour', 'shotsFired')
        yaw = p.get('//@PlayerCharacter', 'Transform', 'localEulerAngles')[1]
        pos = p.get('//@PlayerCharacter', 'Transform', 'position')
        moved = math.hypot(pos[0] - pos0[0], pos[2] - pos0[2])
        print('three fingers: %d rounds, yaw %.1f -> %.1f, moved %.2f m' % (shots - shots0, yaw0, yaw, moved))
        self.assertGreater(shots, shots0, 'FIRE held did not fire')
        turned = abs((yaw - yaw0 + 180) % 360 - 180)
        self.assertGreater(turned, 5, 'the look drag did not turn the view')
        self.assertGreater(moved, 0.5, 'the stick did not move the player')

    def fire_button(self):
        """The FIRE button for the right thumb (the touch button for fire furthest right)."""
        p = self.page
        controls = p.get('//@TouchStick', 'TouchStick', 'base').rsplit('/', 2)[0]
        names = p.ok(cmd='find', path=controls)['children']
        best, best_x = None, -1
        for k, name in enumerate(names):
            path = controls + '/' + (name if names.count(name) == 1 else '%s[%d]' % (name, names[:k].count(name)))
            if 'TouchButton' not in p.ok(cmd='find', path=path)['components']:
                continue
            if p.get(path, 'TouchButton', 'action') == 'fire' and p.rect(path)['x'] > best_x:
                best, best_x = path, p.rect(path)['x']
        self.assertTrue(best, 'no FIRE button under ' + controls)
        return best


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('dist')
    parser.add_argument('--shots')
    args, rest = parser.parse_known_args()
    DIST = args.dist
    SHOTS = args.shots
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
