// What the page tests share: the site served on 127.0.0.1, headless Chromium driven by
// playwright-core, the native headless games, and pictures read from the page's canvas.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');
const {chromium} = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const site = process.env.ARCADE_WEB_SITE || path.join(root, 'build/web');
const native = process.env.ARCADE_NATIVE_BIN || path.join(root, 'build/bin');
// Waits are generous: a loaded CI machine is slow, and a wait ends as soon as its condition holds.
const kWait = 60000;

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.png': 'image/png', '.txt': 'text/plain',
};

// A static server of the site folder and of extra files (scripts) laid beside it in memory.
function serve(extra = {}) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') ||
        'index.html';
    if (name.includes('..')) {
      res.writeHead(403).end();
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

function launch() {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'arcade-chromium-'));
  return chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args, headless: true,
    acceptDownloads: true, viewport: {width: 1000, height: 760},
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

// Whether the picture in `png` (bytes) shows on the page's canvas as the native picture does on
// the monitor: each pixel two of the monitor's 720 dots wide when 320 wide (the canvas may hold
// the dots or, for such a picture, its pixels), somewhere inside the border. Runs in the page;
// returns how many pixels differ at the place that matches best (0: the same picture).
function canvasDiffers(page, png) {
  return page.evaluate(async (bytes) => {
    const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], {type: 'image/png'}));
    const off = new OffscreenCanvas(image.width, image.height);
    const oc = off.getContext('2d');
    oc.drawImage(image, 0, 0);
    const want = oc.getImageData(0, 0, image.width, image.height).data;
    const screen = document.getElementById('screen');
    const have = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    const sx = (image.width <= 320 ? 2 : 1) * screen.width / 720;
    const w = image.width * sx;
    const h = image.height;
    const differ = (left, top, y0, y1, stopAt) => {
      let n = 0;
      for (let y = y0; y < y1; y++) {
        for (let x = 0; x < w; x++) {
          const a = ((top + y) * screen.width + left + x) * 4;
          const b = (y * image.width + Math.floor(x / sx)) * 4;
          if (have[a] !== want[b] || have[a + 1] !== want[b + 1] || have[a + 2] !== want[b + 2]) {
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
      for (let x = 1; x < image.width; x++) {
        const a = (y * image.width + x) * 4;
        if (want[a] !== want[a - 4] || want[a + 1] !== want[a - 3] || want[a + 2] !== want[a - 2]) changes++;
      }
      if (changes > most) most = changes, key = y;
    }
    let best = w * h;
    for (let top = 0; top + h <= screen.height; top++) {
      for (let left = 0; left + w <= screen.width; left++) {
        if (differ(left, top, key, key + 1, w / 8) > w / 8) continue;
        best = Math.min(best, differ(left, top, 0, h, best));
        if (best === 0) return 0;
      }
    }
    return best;
  }, [...png]);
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

module.exports = {kWait, serve, launch, open, waitForText, runNative, canvasDiffers, hide, probe,
  site};
