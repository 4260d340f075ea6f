// What the page tests share: the site served on 127.0.0.1, Chromium driven by playwright-core
// (headless, or with ARCADE_WEB_HEADFUL=1 a window on the X display), the native headless games,
// and pictures read from the page's canvas and from the screen.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {execFileSync, spawnSync} = require('child_process');
const {chromium} = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const site = process.env.ARCADE_WEB_SITE || path.join(root, 'build/web');
const native = process.env.ARCADE_NATIVE_BIN || path.join(root, 'build/bin');
// Waits are generous: a loaded CI machine is slow, and a wait ends as soon as its condition holds.
const kWait = 60000;
// A window on the X display (DISPLAY), as a player's browser, instead of a headless browser.
const headful = process.env.ARCADE_WEB_HEADFUL === '1';

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.png': 'image/png', '.txt': 'text/plain',
};

// A static server of the site folder and of extra files (scripts) laid beside it in memory; an
// extra that is a function answers its request itself: (request, response).
function serve(extra = {}) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') ||
        'index.html';
    if (name.includes('..')) {
      res.writeHead(403).end();
      return;
    }
    if (typeof extra[name] === 'function') {
      extra[name](req, res);
      return;
    }
    const body = extra[name] !== undefined ? Buffer.from(extra[name]) :
        fs.existsSync(path.join(site, name)) ? fs.readFileSync(path.join(site, name)) : null;
    if (body === null) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {'Content-Type': kTypes[path.extname(name)] || 'application/octet-stream'});
    res.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise((r) => server.close(r)),
    }));
  });
}

// Headful, the browser finds its own way to the screen (with no graphics card, compositing in
// software), as a player's does.
function launch(options = {}) {
  const args = ['--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required'];
  if (!headful) args.push('--headless', '--disable-gpu');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'arcade-chromium-'));
  return chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args, headless: !headful,
    acceptDownloads: true, viewport: {width: 1000, height: 760}, ...options,
  }).then((context) => {
    context.profileDir = profile;  // names the browser's processes
    const close = context.close.bind(context);
    context.close = async () => {
      await close();
      fs.rmSync(profile, {recursive: true, force: true});
    };
    return context;
  });
}

// Opens a game's page and waits until its game runs.
async function open(context, url, errors = []) {
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await page.waitForFunction(() => Arcade.virtualMs() > 0 || Arcade.ended(), null, {timeout: kWait});
  return page;
}

const waitForText = (page, text, timeout = kWait) =>
  page.waitForFunction((t) => Arcade.text().includes(t), text, {timeout});

// The native headless game: `script` (text) run in a scratch folder, with `files` (name: bytes)
// laid beside it; returns its status, the files in the folder after it and its standard output
// and error.
function runNative(game, script, args = [], files = {}) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'arcade-native-'));
  fs.writeFileSync(path.join(work, 'script.txt'), script);
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(work, name), bytes);
  const r = spawnSync(path.join(native, game), ['--headless', '--script', 'script.txt', ...args],
                      {cwd: work, encoding: 'utf8', timeout: 120000});
  const after = {};
  for (const f of fs.readdirSync(work)) after[f] = fs.readFileSync(path.join(work, f));
  fs.rmSync(work, {recursive: true, force: true});
  return {status: r.status, stdout: r.stdout, stderr: r.stderr, files: after};
}

// How many pixels of `want` differ in `have` at the place that matches best (0: it is there),
// `want`'s pixels each `sx` x `sy` of `have`'s; both {data, width, height} as ImageData. `first`,
// {left, top}, is tried before all others. Serialised into the page: it uses nothing outside itself.
function bestMatch(have, want, sx, sy, first) {
  const w = Math.round(want.width * sx);
  const h = Math.round(want.height * sy);
  const differ = (left, top, y0, y1, stopAt) => {
    let n = 0;
    for (let y = y0; y < y1; y++) {
      for (let x = 0; x < w; x++) {
        const a = ((top + y) * have.width + left + x) * 4;
        const b = (Math.floor(y / sy) * want.width + Math.floor(x / sx)) * 4;
        if (have.data[a] !== want.data[b] || have.data[a + 1] !== want.data[b + 1] ||
            have.data[a + 2] !== want.data[b + 2]) {
          if (++n > stopAt) return n;
        }
      }
    }
    return n;
  };
  // The row with the most changes of colour tells places apart fastest.
  let key = 0;
  let most = -1;
  for (let y = 0; y < h; y++) {
    let changes = 0;
    const row = Math.floor(y / sy) * want.width * 4;
    for (let x = 1; x < want.width; x++) {
      const a = row + x * 4;
      if (want.data[a] !== want.data[a - 4] || want.data[a + 1] !== want.data[a - 3] ||
          want.data[a + 2] !== want.data[a - 2]) changes++;
    }
    if (changes > most) most = changes, key = y;
  }
  let best = w * h;
  if (first && first.left >= 0 && first.top >= 0 && first.left + w <= have.width &&
      first.top + h <= have.height && differ(first.left, first.top, 0, h, 0) === 0) return 0;
  for (let top = 0; top + h <= have.height; top++) {
    for (let left = 0; left + w <= have.width; left++) {
      if (differ(left, top, key, key + 1, w / 8) > w / 8) continue;
      best = Math.min(best, differ(left, top, 0, h, best));
      if (best === 0) return 0;
    }
  }
  return best;
}

// Brings another tab to the front, which takes the focus from `page` (the driver otherwise lets
// every tab keep it), and waits until the game's time stands still; returns the other tab.
async function hide(context, page) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setFocusEmulationEnabled', {enabled: false});
  const other = await context.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => !Arcade.active(), null, {timeout: kWait});
  return other;
}

// What ffprobe says of a video file: its streams and the end of its last packet, in seconds.
function probe(file) {
  const r = spawnSync('ffprobe', ['-v', 'error', '-show_entries',
    'stream=codec_type,codec_name,width,height:packet=pts_time,duration_time', '-of', 'json', file],
  {encoding: 'utf8', maxBuffer: 1 << 28});
  if (r.status !== 0) throw new Error(`ffprobe: ${r.stderr}`);
  const info = JSON.parse(r.stdout);
  const end = Math.max(...info.packets.map((p) => Number(p.pts_time) + Number(p.duration_time || 0))
      .filter((t) => Number.isFinite(t)));
  return {streams: info.streams, end};
}

// Whether the picture in `png` (bytes) shows on the page's canvas as the native picture does on
// the monitor: each pixel two of the monitor's 720 dots wide when 320 wide (the canvas may hold
// the dots or, for such a picture, its pixels), somewhere inside the border. Returns how many
// pixels differ at the place that matches best (0: the same picture).
function canvasDiffers(page, png) {
  return page.evaluate(async ([match, bytes]) => {
    const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], {type: 'image/png'}));
    const oc = new OffscreenCanvas(image.width, image.height).getContext('2d');
    oc.drawImage(image, 0, 0);
    const want = oc.getImageData(0, 0, image.width, image.height);
    const screen = document.getElementById('screen');
    const have = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height);
    const sx = (image.width <= 320 ? 2 : 1) * screen.width / 720;
    return new Function(`return ${match}`)()(have, want, sx, 1);
  }, [bestMatch.toString(), [...png]]);
}

// The whole X display as the player sees it, a PNG (bytes).
const grabScreen = () => execFileSync('import', ['-window', 'root', 'png:-'], {maxBuffer: 1 << 27});

// Whether the screen shows what the page's canvas holds: `grab`, a PNG of the screen, holds the
// canvas's pixels each as a block of whole screen pixels of the canvas's displayed size. Returns
// how many pixels differ at the place that matches best, or -1 when the canvas changed meanwhile
// (`before`, its pixels when the screen was grabbed) or its pixels are not whole screen pixels.
function screenDiffers(page, grab, before) {
  return page.evaluate(async ([match, base64, before]) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                          {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const oc = new OffscreenCanvas(image.width, image.height).getContext('2d');
    oc.drawImage(image, 0, 0);
    const have = oc.getImageData(0, 0, image.width, image.height);
    const screen = document.getElementById('screen');
    const want = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height);
    if (want.data.some((v, i) => v !== before[i])) return -1;
    const r = screen.getBoundingClientRect();
    const sx = r.width * devicePixelRatio / screen.width;
    const sy = r.height * devicePixelRatio / screen.height;
    if (!Number.isInteger(sx) || !Number.isInteger(sy)) return -1;
    // Where the page lies on the screen, the browser's own bar above it.
    const first = {left: Math.round((screenX + (outerWidth - innerWidth) / 2 + r.left) * devicePixelRatio),
                   top: Math.round((screenY + outerHeight - innerHeight + r.top) * devicePixelRatio)};
    return new Function(`return ${match}`)()(have, want, sx, sy, first);
  }, [bestMatch.toString(), grab.toString('base64'), before]);
}

// The canvas's pixels now, RGBA, as a plain array.
const canvasPixels = (page) => page.evaluate(() => {
  const s = document.getElementById('screen');
  return [...s.getContext('2d').getImageData(0, 0, s.width, s.height).data];
});

module.exports = {kWait, headful, serve, launch, open, waitForText, runNative, canvasDiffers,
  grabScreen, screenDiffers, canvasPixels, hide, probe, site};
