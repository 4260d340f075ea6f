// The games' pages in Chromium (headless, or in windows on an X display), driven by real input
// events: the picture on the screen, the title on the canvas, a script played in the page and
// natively to the same picture and sound, a script's compare and shot pictures, keys on a US and a
// German layout, the picture and touch buttons on a phone, sound, time standing still while the
// page is hidden, refused scripts, settings kept, the controls by keyboard, a saved recording
// replayed, share links both ways, and the saved picture and video.
'use strict';
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {after, before, describe, test} = require('node:test');
const h = require('./harness.js');
const {ShareLink} = require('../../host/browser/web/share_link.js');

// The games of the site, by their descriptions; each plays its script of scripts/, or else its
// title and a second after it.
const kDescribed = JSON.parse(fs.readFileSync(path.join(h.site, 'games.json'), 'utf8'));
const described = Object.fromEntries(kDescribed.map((d) => [d.name, d]));
const scripts = Object.fromEntries(kDescribed.map((d) => {
  const file = path.join(__dirname, 'scripts', `${d.name}.txt`);
  return [`${d.name}-replay.txt`, fs.existsSync(file) ? fs.readFileSync(file, 'utf8') :
    `time 12:00:00\n${d.title_script}wait 1s\nshot end.png\n`];
}));

// A run recorded natively, for the page to watch: the pyramid game's first hops.
const kPyramidPlay = `time 12:00:00\n${described.boxhops.title_script}press Space\n` +
    `${described.boxhops.title_script}press Space\nwaitfor "SCORE  0 " 2s\nmonkey U,I,Z,X 4s 5\n`;
const kWatched = h.runNative('boxhops', kPyramidPlay, ['--record', 'rec.txt']).files['rec.txt'];
scripts['watched.txt'] = kWatched.toString();
// For each game a session with a mark, a rewind and a way back to the mark, played in the page:
// the lines that reach play, the keys played, and how long it plays before the mark (the pyramid's
// start has played already), between the mark and the rewind, after it and after the way back.
const kRewound = {
  trog: {
    start: 'time 12:00:00\nwaitfor "PRESS ANY KEY TO CONTINUE" 30s\npress Space\n' +
        'waitfor "Are you using a joystick (yes/no)?" 10s\ntype n\\n\n' +
        'waitfor "5 (slow) to begin the game" 5s\ntype 1\\n\n',
    keys: 'Left,Right,Up,Down,F1', plays: ['2s', '2s', '1s', '1s'],
  },
  boxhops: {start: kPyramidPlay, keys: 'U,I,Z,X', plays: [null, '2s', '2s', '1s']},
  rampartsmash: {
    start: 'time 12:00:00\nwaitfor "Comments, etc."\npress 1\nwaitfor "3 - Master"\npress 1\n' +
        'waitfor "Press a key"\npress Space\n',
    keys: 'Ins,CapsLock', plays: ['2s', '2s', '1s', '1s'],
  },
};
for (const [game, {start, keys, plays: [first, marked, rewound, back]}] of Object.entries(kRewound)) {
  const play = (length, seed) => `monkey ${keys} ${length} ${seed}\n`;
  scripts[`${game}-rewound.txt`] = `${start}${first ? play(first, 5) : ''}mark\n${play(marked, 6)}` +
      `rewind 1s\n${play(rewound, 7)}back\n${play(back, 8)}`;
}

// A session during whose wait the page's Rewind button is held.
scripts['held.txt'] = `${kPyramidPlay}wait 3s\nmonkey U,I,Z,X 1s 9\n`;

// The page's sound log and its last picture are those of the native run `nat` (its sound.log and
// end.png).
async function assertNativeEnd(page, nat) {
  const log = Buffer.from(await page.evaluate(() => [...Arcade.readFile('sound.log')]));
  assert.strictEqual(log.toString(), nat.files['sound.log'].toString(), 'sound logs differ');
  assert.strictEqual(await h.canvasDiffers(page, nat.files['end.png']), 0,
                     'pixels of the final picture that differ');
}

// The records a version 2 link carries: its data inflated, without the CRC-32.
function records(link) {
  const data = Buffer.from(link.slice(link.lastIndexOf('.') + 1), 'base64url');
  return [...zlib.inflateSync(data.subarray(0, data.length - 4))];
}

let server;
let context;
before(async () => {
  server = await h.serve(scripts);
  context = await h.launch();
});
after(async () => {
  await context.close();
  await server.close();
});

// The German layout's keys for the letters that sit elsewhere than on a US keyboard.
const kGerman = {y: 'KeyZ', z: 'KeyY'};
async function typeGerman(page, text) {
  const cdp = await page.context().newCDPSession(page);
  for (const c of text) {
    const code = c === '\n' ? 'Enter' : kGerman[c] || `Key${c.toUpperCase()}`;
    const key = c === '\n' ? 'Enter' : c;
    const typed = c === '\n' ? '\r' : c;
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key, code, text: typed});
    await page.waitForTimeout(60);  // held as long as a finger holds it, not a check
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key, code});
    await page.waitForTimeout(60);
  }
  await cdp.detach();
}

async function typeUs(page, text) {
  for (const c of text) await page.keyboard.press(c === '\n' ? 'Enter' : c, {delay: 60});
}

// Where the paddle is, in the monitor's 720 dots (the canvas may hold them or half as many): the
// centre of the lowest run of white pixels longer than the frame's sides are wide and shorter than
// its bottom line; runs in the page.
function paddleX() {
  const s = document.getElementById('screen');
  const d = s.getContext('2d').getImageData(0, 0, s.width, s.height).data;
  const dots = 720 / s.width;
  for (let y = s.height - 1; y >= 0; y--) {
    let run = 0;
    for (let x = 0; x <= s.width; x++) {
      const i = (y * s.width + x) * 4;
      if (x < s.width && d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 255) {
        run++;
      } else {
        if (run * dots >= 12 && run <= s.width / 4) return (x - run / 2) * dots;
        run = 0;
      }
    }
  }
  return -1;
}

// Keys typed at each game's title, on a US keyboard and (`german`) a German one.
const kKeys = {
  trog: {
    german: true,
    // An answer typed: "no" on a US keyboard, "yes" on a German one, where Y is on the Z key.
    keys: async (page, german) => {
      await page.keyboard.press('Space');
      await h.waitForText(page, 'Are you using a joystick (yes/no)?');
      if (german) {
        await typeGerman(page, 'yes\n');
        await h.waitForText(page, 'Put the joystick in the center');
      } else {
        await typeUs(page, 'no\n');
        await h.waitForText(page, 'and jump by using the F1 key.');
      }
    },
  },
  boxhops: {
    german: true,
    // A hop down-left with Z: on a German keyboard the Z is where a US keyboard has Y.
    keys: async (page, german) => {
      await page.keyboard.press('Space');
      await h.waitForText(page, described.boxhops.title_prompt);
      await page.keyboard.press('Space');
      await h.waitForText(page, 'SCORE  0 ');
      if (german) await typeGerman(page, 'z');
      else await typeUs(page, 'z');
      await h.waitForText(page, 'SCORE  100');
    },
  },
  rampartsmash: {
    german: false,
    // Right arrow held acts as Ins: the paddle goes right. Arrows are at one place on every layout.
    keys: async (page) => {
      await typeUs(page, '1');
      await h.waitForText(page, '3 - Master');
      await typeUs(page, '1');
      await h.waitForText(page, 'Press a key');
      const before = await page.evaluate(paddleX);
      assert.ok(before > 0, 'no paddle on the canvas');
      await page.keyboard.down('ArrowRight');
      await page.waitForFunction(`(${paddleX})() > ${before + 100}`, null, {timeout: h.kWait});
      await page.keyboard.up('ArrowRight');
    },
  },
};

for (const g of kDescribed) {
  describe(g.name, () => {
    test('the page loads and the title picture shows on the canvas', async () => {
      const page = await h.open(context, `${server.url}${g.name}.html`);
      await h.waitForText(page, g.title_prompt);
      const png = fs.readFileSync(path.join(h.site, `${g.name}-title.png`));
      let differs = -1;
      for (let i = 0; i < 100 && differs !== 0; i++) {
        differs = await h.canvasDiffers(page, png);
        if (differs !== 0) await page.waitForTimeout(100);
      }
      assert.strictEqual(differs, 0, 'pixels of the title picture that the canvas shows otherwise');
      await page.close();
    });

    test('a script plays in the page as in the native headless host', async () => {
      const script = `${g.name}-replay.txt`;
      const nat = h.runNative(g.name, scripts[script], ['--sound-log', 'sound.log']);
      assert.strictEqual(nat.status, 0, nat.stderr);
      const page = await h.open(context, `${server.url}${g.name}.html?script=${script}&sound-log`);
      await page.waitForFunction(() => Arcade.ended(), null, {timeout: 120000});
      assert.match(await page.textContent('#ended-text'), /The game has ended\.$/);
      await assertNativeEnd(page, nat);
      await page.close();
    });

    const keys = kKeys[g.name];
    for (const german of !keys ? [] : keys.german ? [false, true] : [false]) {
      test(`keys typed reach the game (${german ? 'German' : 'US'} layout)`, async () => {
        const page = await h.open(context, `${server.url}${g.name}.html`);
        await h.waitForText(page, g.title_prompt);
        await page.click('#screen');
        await keys.keys(page, german);
        await page.close();
      });
    }
  });
}

// Each launch a browser of its own, as a player starting it afresh; the screen is grabbed once its
// title picture is drawn, and again at the next frames while it shows otherwise.
const kLaunches = 10;
describe('the picture on the screen', {skip: !h.headful && 'needs a browser window (ARCADE_WEB_HEADFUL=1)'}, () => {
  for (const g of kDescribed) {
    test(`${g.name}: the screen shows the canvas's picture on each of ${kLaunches} fresh launches`,
         async () => {
      for (let i = 1; i <= kLaunches; i++) {
        const browser = await h.launch();
        try {
          const page = await h.open(browser, `${server.url}${g.name}.html`);
          await h.waitForText(page, g.title_prompt);
          let differs = -1;
          for (let tries = 0; tries < 20 && differs !== 0; tries++) {
            await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
            const before = await h.canvasPixels(page);
            differs = await h.screenDiffers(page, h.grabScreen(), before);
          }
          assert.strictEqual(differs, 0, `launch ${i}: pixels of the canvas the screen shows otherwise`);
        } finally {
          await browser.close();
        }
      }
    });
  }
});

// The picture's box on the page, the canvas's rectangle in it and the touch buttons' rectangles,
// in CSS pixels; runs in the page.
function placing() {
  const rect = (e) => {
    const r = e.getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height};
  };
  const canvas = document.getElementById('screen');
  return {box: rect(document.getElementById('monitor')), picture: rect(canvas),
          pixels: canvas.width, ratio: devicePixelRatio,
          buttons: [...document.querySelectorAll('.pad button')].filter((b) => b.offsetParent)
              .map((b) => ({key: b.dataset.key, ...rect(b)}))};
}
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

describe('a phone\'s screen', () => {
  let phone;
  before(async () => {
    phone = await h.launch({viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true});
  });
  after(() => phone.close());

  for (const g of kDescribed) {
    test(`${g.name}: held sideways the picture is as high as the screen, the buttons beside it; ` +
         'upright as wide, the buttons under it', async () => {
      const page = await h.open(phone, `${server.url}${g.name}.html`);
      await h.waitForText(page, g.title_prompt);
      assert.strictEqual(await page.isChecked('#show-touch'), true, 'a touchscreen shows the touch keys');
      await page.uncheck('#sharp');  // the largest picture of the monitor's shape
      for (const [width, height] of [[844, 390], [390, 844]]) {
        await page.setViewportSize({width, height});
        await page.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h, [width, height]);
        // The resize event comes with the next frame.
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        const p = await page.evaluate(placing);
        const where = `${g.name} at ${width}x${height}`;
        if (width > height) {
          assert.ok(Math.abs(p.picture.height - height) <= 1, `${where}: ${p.picture.height} high`);
          for (const b of p.buttons) {
            const left = g.touch.find((t) => t.press === b.key).pad === 'move';
            assert.ok(left ? b.right <= p.picture.left : b.left >= p.picture.right,
                      `${where}: ${b.key} on the wrong side of the picture`);
          }
        } else {
          assert.ok(Math.abs(p.picture.width - width) <= 1, `${where}: ${p.picture.width} wide`);
          assert.ok(p.picture.top <= 1, `${where}: the picture is not at the top`);
        }
        assert.ok(Math.abs(p.picture.width / p.picture.height - 1.25) < 0.01, `${where}: its shape`);
        for (const b of p.buttons) {
          assert.ok(!overlap(b, p.picture), `${where}: ${b.key} covers the picture`);
          assert.ok(b.left >= 0 && b.right <= width && b.bottom <= height, `${where}: ${b.key} off the screen`);
        }
      }
      await page.close();
    });
  }

  test('tapping the picture passes boxhops\' "PRESS ANY KEY"', async () => {
    await phone.pages()[0].setViewportSize({width: 844, height: 390});
    const page = await h.open(phone, `${server.url}boxhops.html`);
    await h.waitForText(page, 'PRESS ANY KEY TO PLAY...');
    await page.tap('#screen');
    // The legend of the figures, which asks again.
    await page.waitForFunction(() => !Arcade.text().includes('THE OBJECT OF THE GAME') &&
                                     Arcade.text().includes('PRESS ANY KEY TO PLAY...'), null,
                               {timeout: h.kWait});
    await page.tap('#screen');
    await h.waitForText(page, 'SCORE  0 ');
    await page.close();
  });
});

describe('every game', () => {
  test('sound is heard after a key that makes a note', async () => {
    const page = await h.open(context, `${server.url}boxhops.html`);
    await h.waitForText(page, described.boxhops.title_prompt);
    await page.click('#screen');  // browsers let a page sound after a click or a key
    await page.waitForFunction(() => Arcade.audioState() === 'running', null, {timeout: h.kWait});
    await page.keyboard.press('Space');
    await h.waitForText(page, described.boxhops.title_prompt);
    await page.keyboard.press('Space');
    await h.waitForText(page, 'SCORE  0 ');
    assert.strictEqual(await page.evaluate(() => Arcade.audioLevel()), 0);
    await page.keyboard.press('z');  // a hop sounds
    await page.waitForFunction(() => Arcade.audioLevel() > 0.05, null, {timeout: h.kWait});
    await page.close();
  });

  test('a hidden page stops the game\'s time and a shown one goes on', async () => {
    const page = await h.open(context, `${server.url}trog.html`);
    await h.waitForText(page, described.trog.title_prompt);
    const other = await h.hide(context, page);
    assert.match(await page.innerText('#paused'), /Paused: .*\n+Click here, or come back to this tab, to go on\./s);
    const stopped = await page.evaluate(() => Arcade.virtualMs());
    // Half a second of the page's clock passes: the game's time must not move meanwhile.
    await page.evaluate(() => new Promise((r) => setTimeout(r, 500)));
    assert.ok(await page.evaluate(() => Arcade.virtualMs()) - stopped < 20,
              'the game\'s time went on while the page was hidden');
    // Back in front, the game goes on at once: its time has moved by the page's next task after
    // the event that brought it back (a wait that looked again only now and then would not).
    await page.evaluate((t) => {
      window.resumed = null;
      const back = () => {
        if (Arcade.active() && window.resumed === null) {
          setTimeout(() => (window.resumed = Arcade.virtualMs() > t), 0);
        }
      };
      document.addEventListener('visibilitychange', back);
      window.addEventListener('focus', back);
    }, stopped);
    await page.bringToFront();
    await page.waitForFunction(() => window.resumed !== null, null, {timeout: h.kWait});
    assert.strictEqual(await page.evaluate(() => window.resumed), true,
                       'the game\'s time stood still after the page came back');
    assert.strictEqual(await page.isHidden('#paused'), true);
    await page.waitForFunction((t) => Arcade.virtualMs() > t + 200, stopped, {timeout: h.kWait});
    await other.close();
    await page.close();
  });

  test('while Pause holds the game the status line says so, until the next key', async () => {
    const page = await h.open(context, `${server.url}boxhops.html`);
    await h.waitForText(page, described.boxhops.title_prompt);
    const status = () => page.innerText('#status');
    assert.strictEqual(await status(), '');
    await page.keyboard.press('Pause');
    await page.waitForFunction(() => document.getElementById('status').textContent !== '', null,
                               {timeout: h.kWait});
    assert.strictEqual(await status(), 'paused: any key goes on');
    await page.keyboard.press('q');  // taken for nothing but going on (a shift key would not be)
    await page.waitForFunction(() => document.getElementById('status').textContent === '', null,
                               {timeout: h.kWait});
    // The key ended the hold and nothing else: the title's prompt is still there.
    await h.waitForText(page, described.boxhops.title_prompt);
    await page.close();
  });

  test('a script compares with pictures of its folder as natively and offers those it made',
       async () => {
    const title = `time 12:00:00\n${described.trog.title_script}`;
    const made = h.runNative('trog', `${title}shot same.png\npress Space\n` +
                             'waitfor "Are you using a joystick" 10s\nshot other.png\n');
    assert.strictEqual(made.status, 0, made.stderr);
    const pictures = {'same.png': made.files['same.png'], 'other.png': made.files['other.png']};
    // The picture of the same moment passes (line 4); another fails (line 5) with status 3.
    const script = `${title}shot here.png\ncompare same.png\ncompare other.png\n`;
    const nat = h.runNative('trog', script, [], pictures);
    assert.strictEqual(nat.status, 3, nat.stderr);
    Object.assign(scripts, pictures, {'script.txt': script});
    const page = await h.open(context, `${server.url}trog.html?script=script.txt`);
    await page.waitForFunction(() => Arcade.ended(), null, {timeout: h.kWait});
    assert.match(await page.textContent('#ended-text'), /\(status 3\)\.$/);
    assert.strictEqual(await page.textContent('#ended-errors'), nat.stderr.trim());
    const links = await page.$$eval('#ended-pictures a', (as) => as.map((a) => a.download));
    assert.deepStrictEqual(links, ['here.png', 'other.actual.png']);
    // The failed compare's picture offered is the one the native run kept.
    const [download] = await Promise.all([page.waitForEvent('download'),
      page.click('a[download="other.actual.png"]')]);
    const differ = await page.evaluate(async ([a, b]) => {
      const pixels = async (bytes) => {
        const image = await createImageBitmap(new Blob([new Uint8Array(bytes)]));
        const c = new OffscreenCanvas(image.width, image.height).getContext('2d');
        c.drawImage(image, 0, 0);
        return c.getImageData(0, 0, image.width, image.height).data;
      };
      const [pa, pb] = [await pixels(a), await pixels(b)];
      return pa.length !== pb.length || pa.some((v, i) => v !== pb[i]);
    }, [[...fs.readFileSync(await download.path())], [...nat.files['other.actual.png']]]);
    assert.strictEqual(differ, false, 'the offered picture differs from the native one');
    await page.close();
  });

  test('a refused script says why, shows none of its bytes and offers the game without it',
       async () => {
    const binary = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0xff, 0x41]);
    Object.assign(scripts, {
      'binary.txt': binary,
      'bell.txt': 'wait 1s\n\x07wait 1s\n',
      'unknown.txt': 'wait 1s\njump 3\n',
    });
    for (const [name, message] of [
      ['../x.txt', 'script: \'../x.txt\' is not a file name of this folder'],
      ['a\u0007b', 'script: \'a\\u0007b\' is not a file name of this folder'],
      ['missing.txt', 'script: missing.txt: 404 Not Found'],
      ['binary.txt', 'script: binary.txt: not a text file'],
      ['bell.txt', 'script: bell.txt:2: not a text file (a control character)'],
      [/* refused by the game's own reading */ 'unknown.txt', /^trog: unknown\.txt:2: unknown command 'jump'/]]) {
      const page = await h.open(context, `${server.url}trog.html?script=${encodeURIComponent(name)}`);
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.waitForFunction(() => Arcade.ended(), null, {timeout: h.kWait});
      assert.strictEqual(await page.textContent('#ended-text'), 'The script could not be played.');
      if (typeof message === 'string') assert.strictEqual(await page.textContent('#ended-errors'), message);
      else assert.match(await page.textContent('#ended-errors'), message);
      assert.strictEqual(await page.isVisible('#without'), true, name);
      assert.strictEqual(await page.isHidden('#again'), true, name);
      // Nothing was played: saving the session offers nothing and breaks nothing.
      await page.evaluate(() => document.getElementById('save').click());
      assert.deepStrictEqual(errors, [], name);
      if (name === 'missing.txt') {
        await Promise.all([page.waitForNavigation(), page.click('#without')]);
        assert.strictEqual(new URL(page.url()).search, '');
        await h.waitForText(page, 'PRESS ANY KEY TO CONTINUE');
      }
      await page.close();
    }
  });

  test('the page gives a script the native verdict: its own recording is no file of the script\'s',
       async () => {
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAC' +
                            'hwGA60e6kgAAAABJRU5ErkJggg==', 'base64');
    const gif = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64');
    const title = 'time 12:00:00\nwaitfor "PRESS ANY KEY TO CONTINUE" 30s\n';
    for (const c of [
      // The name the page once gave its hidden recording.
      {name: 'session.txt', script: title, files: {}, status: 0, same: true},
      // A GIF is no golden picture, though the browser could decode it.
      {name: 'gif.txt', script: `${title}compare pic.png\n`, files: {'pic.png': gif}, status: 2},
      // Too long a file for a golden picture, though it holds a small one.
      {name: 'big.txt', script: `${title}compare pic.png\n`,
       files: {'pic.png': Buffer.concat([png, Buffer.alloc(9 * 1024 * 1024)])}, status: 2},
      // A shot would write over the golden picture the compare reads.
      {name: 'over.txt', script: `${title}shot g.png\ncompare g.png\n`, files: {'g.png': png},
       status: 2, same: true},
    ]) {
      const nat = h.runNative('trog', c.script, [], c.files);
      assert.strictEqual(nat.status, c.status, `${c.name}: ${nat.stderr}`);
      Object.assign(scripts, c.files, {[c.name]: c.script});
      const page = await h.open(context, `${server.url}trog.html?script=${c.name}`);
      await page.waitForFunction(() => Arcade.ended(), null, {timeout: h.kWait});
      const ended = await page.textContent('#ended-text');
      const errors = await page.textContent('#ended-errors');
      if (c.status === 0) assert.strictEqual(ended, 'The game has ended.', `${c.name}: ${errors}`);
      else assert.strictEqual(ended, 'The script could not be played.', c.name);
      if (c.same) assert.strictEqual(errors, nat.stderr.trim(), c.name);
      else assert.match(errors, /pic\.png/, c.name);
      await page.close();
    }
  });

  test('a script larger than 8 MiB is refused after at most 8 MiB of it', async () => {
    // 50 MB of comment lines, said beforehand or not: the bytes the server got to send are counted.
    // They go at a pace a reader keeps up with, so that little more than what the page has read
    // waits in the sockets and the browser's network process when it stops.
    const kInFlight = 1024 * 1024;
    const line = Buffer.from('# a comment of the script, one of very many of them in a row\n');
    const chunk = Buffer.concat(Array(1024).fill(line));
    const total = 50e6;
    const sent = {};
    const big = (withLength) => (req, res) => {
      res.writeHead(200, withLength ? {'Content-Length': total} : {});
      let left = total;
      const more = () => {
        if (left <= 0 || res.destroyed) return res.end();
        const piece = chunk.subarray(0, Math.min(left, chunk.length));
        left -= piece.length;
        const next = () => setTimeout(more, 10);
        if (res.write(piece)) next();
        else res.once('drain', next);
      };
      // The browser may have fetched other files over the same connection before.
      const before = res.socket.bytesWritten;
      res.socket.on('close', () => (sent[req.url] = res.socket.bytesWritten - before));
      more();
    };
    Object.assign(scripts, {'big.txt': big(true), 'big-stream.txt': big(false)});
    for (const name of ['big.txt', 'big-stream.txt']) {
      const page = await h.open(context, `${server.url}trog.html?script=${name}`);
      await page.waitForFunction(() => Arcade.ended(), null, {timeout: h.kWait});
      assert.strictEqual(await page.textContent('#ended-errors'),
                         `script: ${name}: the script is larger than 8 MiB; refused`);
      await page.close();
      const url = `/${name}`;
      for (let i = 0; i < 100 && sent[url] === undefined; i++) await new Promise((r) => setTimeout(r, 50));
      assert.ok(sent[url] <= 8 * 1024 * 1024 + kInFlight, `${name}: ${sent[url]} bytes sent`);
    }
  });

  test('the settings survive a reload, as Play again does', async () => {
    const page = await h.open(context, `${server.url}boxhops.html`);
    await h.waitForText(page, 'PRESS ANY KEY TO PLAY...');
    await page.locator('#volume').fill('30');
    await page.check('#mute');
    await page.uncheck('#sharp');
    await page.check('#show-touch');
    await page.check('#gamepad');
    const kept = () => ({volume: document.getElementById('volume').value,
      ...Object.fromEntries(['mute', 'sharp', 'show-touch', 'gamepad'].map(
          (id) => [id, document.getElementById(id).checked])),
      sharpPicture: document.getElementById('screen').classList.contains('sharp'),
      pads: document.body.classList.contains('touch')});
    const want = {volume: '30', mute: true, sharp: false, 'show-touch': true, gamepad: true,
      sharpPicture: false, pads: true};
    assert.deepStrictEqual(await page.evaluate(kept), want);
    await page.reload();
    await page.waitForFunction(() => Arcade.virtualMs() > 0, null, {timeout: h.kWait});
    assert.deepStrictEqual(await page.evaluate(kept), want);
    // The defaults again, for the other tests.
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

  test('F10 hands the keys to the page\'s controls, where Tab goes on; a click gives them back',
       async () => {
    const page = await h.open(context, `${server.url}trog.html`);
    await h.waitForText(page, 'PRESS ANY KEY TO CONTINUE');
    await page.click('#screen');
    await page.keyboard.press('F10');
    const focused = () => {
      const e = document.activeElement;
      return e.closest('#controls') ? e.outerHTML : null;
    };
    const first = await page.evaluate(focused);
    assert.ok(first, 'F10 left the focus outside the controls');
    await page.keyboard.press('Tab');
    const second = await page.evaluate(focused);
    assert.ok(second && second !== first, 'Tab did not move among the controls');
    // Neither F10 nor the keys among the controls reached the game: it still asks for a key.
    await page.keyboard.press('Space');
    const now = await page.evaluate(() => Arcade.virtualMs());
    await page.waitForFunction((t) => Arcade.virtualMs() > t + 500, now, {timeout: h.kWait});
    assert.match(await page.evaluate(() => Arcade.text()), /PRESS ANY KEY TO CONTINUE/);
    await page.click('#screen');
    await page.keyboard.press('Space');
    await h.waitForText(page, 'Are you using a joystick (yes/no)?');
    await page.close();
  });

  test('a saved recording replays in the native headless host with status 0', async () => {
    const page = await h.open(context, `${server.url}boxhops.html`);
    await h.waitForText(page, described.boxhops.title_prompt);
    await page.click('#screen');
    await page.keyboard.press('Space');
    await h.waitForText(page, described.boxhops.title_prompt);
    await page.keyboard.press('Space');
    await h.waitForText(page, 'SCORE  0 ');
    await page.keyboard.press('z');
    await h.waitForText(page, 'SCORE  100');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    const recorded = fs.readFileSync(await download.path(), 'utf8');
    // The replay reaches the same point of the game: the score of the hop.
    const replay = h.runNative('boxhops', `${recorded}wait 1s\nexpect "SCORE  100"\n`);
    assert.strictEqual(replay.status, 0, `${replay.stderr}\n${recorded}`);
    await page.close();
  });

  for (const game of Object.keys(kRewound)) {
    test(`${game}: moves back in the page leave a recording and a sound log that replay natively the same`,
         async () => {
      const page = await h.open(context, `${server.url}${game}.html?script=${game}-rewound.txt&sound-log`);
      await page.waitForFunction(() => Arcade.ended(), null, {timeout: 120000});
      const recorded = Buffer.from(await page.evaluate(() => [...Arcade.readFile('/recording/session.txt')])).toString();
      const nat = h.runNative(game, `${recorded}shot end.png\n`, ['--sound-log', 'sound.log']);
      assert.strictEqual(nat.status, 0, nat.stderr);
      await assertNativeEnd(page, nat);
      await page.close();
    });
  }

  test('the Rewind button held runs time back, and the run replays natively the same', async () => {
    const page = await h.open(context, `${server.url}boxhops.html?script=held.txt&sound-log`);
    await h.waitForText(page, 'SCORE');
    await page.waitForTimeout(4500);  // into the script's wait
    const rewind = page.locator('#time button[data-control="rewind"]');
    await rewind.dispatchEvent('pointerdown');
    await page.waitForFunction(() => /backwards/.test(document.getElementById('status').textContent));
    await page.waitForTimeout(400);
    await rewind.dispatchEvent('pointerup');
    await page.waitForFunction(() => /went back/.test(document.getElementById('status').textContent));
    await page.waitForFunction(() => Arcade.ended(), null, {timeout: 120000});
    const recorded = Buffer.from(await page.evaluate(() => [...Arcade.readFile('/recording/session.txt')])).toString();
    const nat = h.runNative('boxhops', `${recorded}shot end.png\n`, ['--sound-log', 'sound.log']);
    assert.strictEqual(nat.status, 0, nat.stderr);
    await assertNativeEnd(page, nat);
    await page.close();
  });

  test('a watched run: keys change nothing, its end is the native end, a take-over plays on',
       async () => {
    const nat = h.runNative('boxhops', `${kWatched}shot end.png\n`);
    assert.strictEqual(nat.status, 0, nat.stderr);
    const page = await h.open(context, `${server.url}boxhops.html?watch=watched.txt`);
    await page.waitForFunction(() => /^watching x1 at/.test(document.getElementById('status').textContent));
    await page.click('#screen');
    for (const k of ['z', 'x', 'u', 'i', 'Escape', 'y']) await page.keyboard.press(k, {delay: 30});
    await page.waitForFunction(() => /at its end/.test(document.getElementById('status').textContent),
                               null, {timeout: 60000});
    assert.strictEqual(await h.canvasDiffers(page, nat.files['end.png']), 0,
                       'pixels of the watched end that the native replay shows otherwise');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => /^taken over at/.test(document.getElementById('status').textContent));
    await page.keyboard.press('z');
    await page.waitForTimeout(500);
    const recorded = Buffer.from(await page.evaluate(() => [...Arcade.readFile('/recording/session.txt')])).toString();
    // The recording starts with the watched run's inputs.
    const inputs = (text) => text.split('\n').filter((l) => /^(down|up|stick|button) /.test(l));
    assert.deepStrictEqual(inputs(recorded).slice(0, inputs(kWatched.toString()).length),
                           inputs(kWatched.toString()));
    assert.strictEqual(h.runNative('boxhops', recorded).status, 0);
    await page.close();
  });

  test('a share link made in the page replays natively to the picture shown when it was made',
       async () => {
    const page = await h.open(context, `${server.url}boxhops.html`);
    await h.waitForText(page, described.boxhops.title_prompt);
    await page.click('#screen');
    await page.keyboard.press('Space');
    await h.waitForText(page, described.boxhops.title_prompt);
    await page.keyboard.press('Space');
    await h.waitForText(page, 'SCORE  0 ');
    await page.keyboard.press('z');
    await h.waitForText(page, 'SCORE  100');
    // The game's time stands still, at a retrace whose picture is on the canvas.
    const other = await h.hide(context, page);
    const link = await page.evaluate(() => Arcade.share());
    assert.match(link, /\/boxhops\.html#run=2\.boxhops\.[A-Za-z0-9_-]+$/);
    assert.strictEqual(await page.evaluate(() => location.href), link);
    assert.match(await page.textContent('#share-note'), new RegExp(`\\(${link.length.toLocaleString('en')} characters\\)`));
    // Natively, the link itself replays with status 0, and its script with a shot at its end shows
    // the picture the page showed.
    const run = await ShareLink.read(link, 'boxhops');
    assert.strictEqual(h.runNative('boxhops', link).status, 0);
    const nat = h.runNative('boxhops', `${run.script}shot end.png\n`);
    assert.strictEqual(nat.status, 0, nat.stderr);
    // The native link of the same run packs the same records.
    const again = h.runNative('boxhops', run.script, ['--share-link']);
    assert.deepStrictEqual(records(again.stdout.trim()), records(link));
    assert.strictEqual(await h.canvasDiffers(page, nat.files['end.png']), 0,
                       'pixels of the shared moment that the native replay shows otherwise');
    await other.close();
    await page.close();
  });

  test('a native share link is watched in the page to the same sound and end picture', async () => {
    const nat = h.runNative('trog', scripts['trog-replay.txt'],
                            ['--share-link', '--sound-log', 'sound.log']);
    assert.strictEqual(nat.status, 0, nat.stderr);
    const link = nat.stdout.trim();
    // Nothing is fetched but the page's own files: the run comes from the link alone.
    const fetched = [];
    const note = (r) => fetched.push(new URL(r.url()).pathname.slice(1));
    context.on('request', note);
    const page = await h.open(context,
                              `${server.url}trog.html?sound-log${link.slice(link.indexOf('#'))}`);
    // Watched: held at its end, where Left goes back and Enter takes over.
    await page.waitForFunction(() => /at its end/.test(document.getElementById('status').textContent),
                               null, {timeout: 120000});
    context.off('request', note);
    const foreign = fetched.filter((f) => !fs.existsSync(path.join(h.site, f)));
    assert.deepStrictEqual(foreign, [], 'fetched besides the page\'s own files');
    assert.ok(!(await page.isHidden('#time [data-control="takeover"]')), 'no Take over button');
    await assertNativeEnd(page, nat);
    await page.close();
  });

  test('version 2 records are the same bytes natively and in the page, and version 1 still opens',
       async () => {
    // Every key the link numbers, a stick and the button, as the native recorder writes them.
    let script = 'time 12:00:00\nwait 2s\nstick 0 255\nbutton down\nwait 100ms\nbutton up\n';
    for (const name of ShareLink.keyNames) script += `down ${name}\nwait 40ms\nup ${name}\nwait 60ms\n`;
    const nat = h.runNative('trog', script, ['--share-link', '--record', 'rec.txt']);
    assert.strictEqual(nat.status, 0, nat.stderr);
    const link = nat.stdout.trim();
    const recording = nat.files['rec.txt'].toString().replace(/^#.*\n/, '');
    assert.strictEqual((await ShareLink.read(link, 'trog')).script, recording);
    assert.deepStrictEqual(records(link), [...ShareLink.packRecords(recording)]);
    // Links the page makes, of either version, open natively as the same run.
    for (const version of [1, 2]) {
      const made = await ShareLink.make('trog', recording, version);
      assert.ok(made.startsWith(`trog.html#run=${version}.trog.`), made);
      const back = h.runNative('trog', made, ['--share-link']);
      assert.strictEqual(back.status, 0, back.stderr);
      assert.strictEqual(back.stdout.trim(), link);
    }
  });

  test('a share link changed, cut short, of another game or version is refused as natively',
       async () => {
    const link = await ShareLink.make('trog', 'time 12:00:00\nwait 3s\npress Space\nwait 1s\n');
    const data = link.slice(link.lastIndexOf('.') + 1);
    const flip = (i) => link.slice(0, i) + (link[i] === 'A' ? 'B' : 'A') + link.slice(i + 1);
    for (const bad of [flip(link.length - 10), `trog.html#run=1.trog.${data.slice(0, 20)}`,
      `trog.html#run=1.boxhops.${data}`, `trog.html#run=99.trog.${data}`]) {
      const nat = h.runNative('trog', bad);
      assert.strictEqual(nat.status, 2, bad);
      const page = await h.open(context, `${server.url}${bad}`);
      await page.waitForFunction(() => Arcade.ended(), null, {timeout: h.kWait});
      assert.strictEqual(await page.textContent('#ended-text'), 'The shared run could not be played.');
      assert.strictEqual(await page.isVisible('#without'), true, bad);
      // The same reason in the same words: "trog: script.txt: REASON" natively.
      const reason = nat.stderr.trim().replace(/^trog: script\.txt: /, '');
      assert.strictEqual(await page.textContent('#ended-errors'), `share link: ${reason}`);
      await page.close();
    }
  });

  test('Save picture and Save video offer the picture as shown and a video with its sound',
       async () => {
    const page = await h.open(context, `${server.url}boxhops.html`);
    await h.waitForText(page, described.boxhops.title_prompt);
    await page.click('#screen');
    const [picture] = await Promise.all([page.waitForEvent('download'), page.click('#save-picture')]);
    assert.match(picture.suggestedFilename(), /^boxhops-1\.png$/);
    const size = await page.evaluate(async (bytes) => {
      const image = await createImageBitmap(new Blob([new Uint8Array(bytes)]));
      const box = document.getElementById('screen').getBoundingClientRect();
      return [image.width, image.height, Math.round(box.width), Math.round(box.height)];
    }, [...fs.readFileSync(await picture.path())]);
    assert.deepStrictEqual(size.slice(0, 2), size.slice(2), 'the picture is not as shown');

    const started = await page.evaluate(() => {
      document.getElementById('save-video').click();
      return performance.now();
    });
    await page.keyboard.press('Space');
    await h.waitForText(page, described.boxhops.title_prompt);
    await page.keyboard.press('Space');
    await h.waitForText(page, 'SCORE  0 ');
    await page.keyboard.press('z');  // a hop sounds
    await page.waitForTimeout(1500);
    const [video, took] = await Promise.all([page.waitForEvent('download'), page.evaluate((t) => {
      document.getElementById('save-video').click();
      return (performance.now() - t) / 1000;
    }, started)]);
    assert.strictEqual(video.suggestedFilename(), 'boxhops-video.webm');
    const info = h.probe(await video.path());
    assert.deepStrictEqual(info.streams.map((s) => s.codec_type).sort(), ['audio', 'video']);
    assert.ok(Math.abs(info.end - took) <= took * 0.1, `video of ${info.end} s for ${took} s`);
    // The monitor's shape, as the native video has it, not the canvas's own pixels.
    const frame = info.streams.find((s) => s.codec_type === 'video');
    assert.deepStrictEqual([frame.width, frame.height], [960, 720]);
    await page.close();
  });
});
