"""The browser build in headless Chromium at a phone's size, played by real touch events.

A fresh profile boots to the menu, takes the first run by touch (privacy, a typed name),
earns and spends diamonds, starts mission 1 by taps, and plays it with three fingers at
once (stick, look, FIRE), then aims at a soldier by look drags and holds FIRE until he falls.
A reload of the page keeps the name, the diamonds and the unlock. The menu and a mission are
looked at on a second, smaller phone too, with every thumb button measured. Storage that is
refused, or fails in play, is said in the game; a second tab of the game waits for the first.
Screenshots go to the folder given with --shots.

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
SMALL_PHONE = (740, 360, 2.6)  # a small 18.5:9 one at the same density
THUMB = 44  # CSS pixels: the least a thumb's target may measure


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

    def first_run(self, name):
        """Past the splash, the privacy notice accepted and a name typed, by touch."""
        self.step(5.1)
        self.tap('Dialogs/Privacy/Card/Accept')
        self.tap('Dialogs/EnterName/Card/Field')
        self.b.send('Input.insertText', text=name)
        self.step(frames=3)
        self.tap('Dialogs/EnterName/Card/OK')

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

    def drag(self, start, delta, finger=2, pieces=None):
        """A finger put down at start and drawn by delta (CSS pixels) in small moves."""
        x, y = start
        dx, dy = delta
        n = pieces or max(1, int(math.ceil(max(abs(dx), abs(dy)) / 12)))
        self.b.touch('touchStart', [(x, y, finger)])
        self.step(frames=1)
        for i in range(1, n + 1):
            self.b.touch('touchMove', [(x + dx * i / n, y + dy * i / n, finger)])
            self.step(frames=1)
        self.b.touch('touchEnd', [])
        self.step(frames=2)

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

        self.start_mission_one(p)
        self.check_thumb_buttons('915x412')
        self.play_with_three_fingers()
        self.fell_a_soldier_by_touch()

        # A reload: the same browser profile, so the same IndexedDB.
        self.b.wait_for('Module.sortieFlushes > 0 && !Module.sortieStoreBusy', 10, 'the store to reach IndexedDB')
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
            # The game's own strip says so, over the menu, from the start.
            self.assertTrue(p.active('SaveNotice/Strip'), 'the game did not say the progress is not kept')
            p.tap('Dialogs/Privacy/Card/Accept')
            p.tap('Dialogs/EnterName/Card/OK')
            self.assertTrue(p.pref('Player_Name', 'string').startswith('Guest'))
            self.assertTrue(p.active('SaveNotice/Strip'))
            self.shot_of(b, 'web-not-kept.png')
            log = p.ok(cmd='log')['lines']
            said = [line for line in log if 'will not keep the progress' in line]
            self.assertEqual(len(said), 1, said)
            self.assertFalse(b.eval('Module.sortieFlushes || 0'))
        finally:
            b.close()

    def test_a_store_that_could_not_be_read_is_never_overwritten(self):
        b = browser.Browser()
        try:
            b.phone(*PHONE)
            p = Page(b, self.base)
            p.open()
            p.first_run('Ace')
            b.wait_for('Module.sortieFlushes > 0 && !Module.sortieStoreBusy', 10, 'the name to reach IndexedDB')
            # The next start cannot read the browser's storage (it is busy), though it could
            # write to it a moment later.
            script = b.send('Page.addScriptToEvaluateOnNewDocument', source="""
                const open = IDBFactory.prototype.open; let first = true;
                IDBFactory.prototype.open = function (...args) {
                    if (first) { first = false; throw new DOMException('busy elsewhere', 'UnknownError'); }
                    return open.apply(this, args);
                };""")['identifier']
            b.send('Page.reload', ignoreCache=True)
            time.sleep(0.2)
            b.wait_for('window.sortieStarted', 90, 'the game to start without its store')
            p.step(5.1)
            self.assertTrue(p.active('SaveNotice/Strip'))
            p.tap('Dialogs/Privacy/Card/Accept')
            p.tap('Dialogs/EnterName/Card/OK')
            p.ok(cmd='prefs.set', key='Total_Daimonds', type='int', value=1)
            time.sleep(0.5)
            self.assertFalse(b.eval('Module.sortieFlushes || 0'), 'a fresh store was copied over the one kept')
            # Storage reads again: the player's own progress is all there.
            b.send('Page.removeScriptToEvaluateOnNewDocument', identifier=script)
            b.send('Page.reload', ignoreCache=True)
            time.sleep(0.2)
            b.wait_for('window.sortieStarted', 90, 'the game to start again')
            p.step(5.1)
            self.assertEqual(p.pref('Player_Name', 'string'), 'Ace')
            self.assertFalse(p.active('SaveNotice/Strip'))
        finally:
            b.close()

    def test_storage_that_fails_in_play_is_told_and_cleared_when_it_takes_the_store_again(self):
        b = browser.Browser()
        try:
            b.phone(*PHONE)
            p = Page(b, self.base)
            p.open()
            p.step(5.1)
            self.assertFalse(p.active('SaveNotice/Strip'))
            # The browser's storage starts refusing (full, or cleared under the page).
            b.eval("""Module.realSyncfs = Module.FS.syncfs;
                      Module.FS.syncfs = (populate, done) => setTimeout(() => done(new Error('QuotaExceededError')), 0);""")
            p.ok(cmd='prefs.set', key='Total_Daimonds', type='int', value=40)
            time.sleep(0.2)
            p.step(frames=3)
            self.assertTrue(p.active('SaveNotice/Strip'), 'a refused copy went unsaid')
            # It takes the store again: the next commit's copy lands and the strip goes.
            b.eval('Module.FS.syncfs = Module.realSyncfs')
            p.ok(cmd='prefs.set', key='Total_Daimonds', type='int', value=41)
            b.wait_for('Module.sortieStoreOk === true', 10, 'the storage to take the store again')
            p.step(frames=3)
            self.assertFalse(p.active('SaveNotice/Strip'), 'the strip stayed after the store was kept')
            lines = p.ok(cmd='log')['lines']
            self.assertEqual(len([x for x in lines if 'will not keep the progress' in x]), 1)
            self.assertTrue([x for x in lines if 'keeps the progress again' in x])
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
        fire_path = self.fire_button()
        fire = p.centre(fire_path)
        for name, r in (('stick', p.rect(p.get('//@TouchStick', 'TouchStick', 'base'))), ('FIRE', p.rect(fire_path))):
            print('%s: %.0f x %.0f CSS px' % (name, r['w'], r['h']))
        lx, ly = self.look_finger()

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

    def start_mission_one(self, p):
        """PLAY, the first mission, Start: all by taps."""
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

    def look_finger(self):
        """Where the look finger goes down: mid-screen in the look area, clear of the buttons."""
        look = self.page.rect('//@TouchLookArea')
        return look['x'] + 80, look['y'] + look['h'] * 0.5

    def view(self):
        """The camera's place and the way it looks (world space)."""
        cam = '//@Camera'
        return (self.page.get(cam, 'Transform', 'position'), self.page.get(cam, 'Transform', 'forward'))

    @staticmethod
    def errors(eye, forward, target):
        """Degrees to turn right and to look up for the view to point at target."""
        d = [target[i] - eye[i] for i in range(3)]
        heading = math.degrees(math.atan2(forward[0], forward[2]))
        want = math.degrees(math.atan2(d[0], d[2]))
        turn = (want - heading + 180) % 360 - 180
        up = math.degrees(math.atan2(d[1], math.hypot(d[0], d[2]))) - math.degrees(math.asin(max(-1, min(1, forward[1]))))
        return turn, up

    def soldiers_in_sight(self):
        """The standing soldiers that see the player (so the player sees them), nearest first;
        all standing ones, nearest first, when none does."""
        p = self.page
        eye, _ = self.view()
        seen, standing = [], []
        for path in p.get('//@NPCRegistry', 'NPCRegistry', 'Npcs') or []:
            if not path or p.get(path, 'NPCDamage', 'hitPoints') <= 0:
                continue
            where = p.get(path, 'Transform', 'position')
            standing.append((math.dist(eye, where), path))
            if p.get(path, 'AI', 'targetVisible'):
                seen.append((math.dist(eye, where), path))
        return [path for _, path in sorted(seen or standing)]

    def fell_a_soldier_by_touch(self):
        """Aims at a soldier with look drags and holds FIRE with another finger until one falls.
        The driver only reads (where things are, who sees whom, the kill count); every act is
        a touch."""
        p = self.page
        down0 = p.get('//@LevelManager', 'LevelManager', 'Enemynum')
        look = self.look_finger()
        fire = p.centre(self.fire_button())
        # How far a drag turns the view, each way, measured rather than assumed.
        eye, f0 = self.view()
        p.drag(look, (60, 0))
        _, f1 = self.view()
        per_x = self.errors(eye, f0, [eye[i] + f1[i] for i in range(3)])[0] / 60.0
        p.drag(look, (0, -30))
        _, f2 = self.view()
        per_y = self.errors(eye, f1, [eye[i] + f2[i] for i in range(3)])[1] / -30.0
        self.assertNotEqual(round(per_x, 4), 0, 'a horizontal drag did not turn the view')
        self.assertNotEqual(round(per_y, 4), 0, 'a vertical drag did not tilt the view')

        def aim_at(path):
            for _ in range(16):
                eye, forward = self.view()
                target = p.get(path, 'Transform', 'position')
                target = [target[0], target[1] + 1.25, target[2]]  # the chest
                turn, up = self.errors(eye, forward, target)
                if abs(turn) < 0.4 and abs(up) < 0.5:
                    return True
                p.drag(look, (max(-300, min(300, turn / per_x)), max(-150, min(150, up / per_y))))
            return False

        fell = False
        bursts = 0
        while not fell and bursts < 90:
            soldiers = self.soldiers_in_sight()
            self.assertTrue(soldiers, 'no soldier left standing to aim at')
            aim_at(soldiers[0])
            # A short burst, as a player taps out rounds so the kick does not climb away.
            self.b.touch('touchStart', [(fire[0], fire[1], 3)])
            p.step(frames=10)
            self.b.touch('touchEnd', [])
            p.step(frames=8)
            bursts += 1
            fell = p.get('//@LevelManager', 'LevelManager', 'Enemynum') > down0
        print('a soldier fell after %d bursts' % bursts if fell else 'no soldier fell in %d bursts' % bursts)
        self.shot('web-mission-soldier-down.png')
        self.assertTrue(fell, 'aimed by touch and fired by touch, no soldier fell')

    def check_thumb_buttons(self, size):
        """Every button of the mission's HUD at least a thumb across, none over another, over
        the stick or over the look finger's place."""
        p = self.page
        stick = p.rect(p.get('//@TouchStick', 'TouchStick', 'base'))
        buttons = []

        def walk(path):
            f = p.ok(cmd='find', path=path)
            if not f['activeInHierarchy']:
                return
            if 'TouchButton' in f['components'] or 'Button' in f['components']:
                buttons.append((path, p.rect(path)))
            names = f['children']
            for k, name in enumerate(names):
                walk(path + '/' + (name if names.count(name) == 1 else '%s[%d]' % (name, names[:k].count(name))))

        walk(p.get('//@TouchStick', 'TouchStick', 'base').split('/')[0])
        self.assertGreater(len(buttons), 10, 'the HUD has lost its buttons')

        def overlap(a, b):
            return a['x'] < b['x'] + b['w'] and b['x'] < a['x'] + a['w'] and a['y'] < b['y'] + b['h'] and b['y'] < a['y'] + a['h']

        lx, ly = self.look_finger()
        for path, r in buttons:
            print('%s %s: %.1f x %.1f CSS px' % (size, path.split('/')[-1], r['w'], r['h']))
            self.assertGreaterEqual(min(r['w'], r['h']), THUMB, '%s at %s is smaller than a thumb' % (path, size))
            self.assertFalse(overlap(r, stick), '%s covers the stick at %s' % (path, size))
            self.assertFalse(r['x'] <= lx <= r['x'] + r['w'] and r['y'] <= ly <= r['y'] + r['h'],
                             '%s covers the look area at %s' % (path, size))
        for i, (pa, a) in enumerate(buttons):
            for pb, b in buttons[i + 1:]:
                self.assertFalse(overlap(a, b), '%s covers %s at %s' % (pa, pb, size))

    def test_a_small_phone_keeps_every_button_thumb_sized(self):
        b = browser.Browser()
        try:
            b.phone(*SMALL_PHONE)
            p = Page(b, self.base)
            p.open()
            p.step(5.1)
            self.assertEqual(p.ok(cmd='scene')['name'], 'MainMenu')
            self.assertTrue(p.active('Dialogs/Privacy'))
            p.tap('Dialogs/Privacy/Card/Accept')
            p.tap('Dialogs/EnterName/Card/OK')
            p.step(0.5)
            self.shot_of(b, 'web-menu-740.png')
            self.start_mission_one(p)
            p.step(1.0)
            self.shot_of(b, 'web-mission-740.png')
            page, self.page = self.page, p
            try:
                self.check_thumb_buttons('740x360')
            finally:
                self.page = page
        finally:
            b.close()

    def shot_of(self, b, name):
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            b.screenshot(os.path.join(SHOTS, name))

    def test_a_second_tab_waits_for_the_first(self):
        b = browser.Browser()
        try:
            b.phone(*PHONE)
            first = Page(b, self.base)
            first.open()
            first.first_run('Ace')
            self.assertEqual(first.pref('Player_Name', 'string'), 'Ace')
            # The same game in a second tab: it says why it waits and writes nothing.
            tab = b.new_tab(self.base + 'index.html?drive&seed=8')
            tab.wait_for('Module.sortieOtherTab === true', 60, 'the second tab to find the first')
            status = tab.eval("document.getElementById('status').textContent")
            self.assertIn('open in another tab', status)
            time.sleep(1.0)
            self.assertFalse(tab.eval('window.sortieStarted || 0'), 'the second tab started beside the first')
            self.assertFalse(tab.eval('Module.sortieFlushes || 0'))
            # The first tab closes: the second starts, with what the first one saved.
            b.tab.close()
            tab.wait_for('window.sortieStarted', 90, 'the second tab to start once the first closed')
            second = Page(tab, self.base)
            second.step(5.1)
            self.assertEqual(second.pref('Player_Name', 'string'), 'Ace')
            self.assertFalse(second.active('Dialogs/EnterName'))
        finally:
            b.close()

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
