// The pages in headless Chromium, as a player feels them: the share of a core the browser's
// processes take at each game's first prompt and in scripted play, load to the picker and to each
// game's first picture, and key press to changed canvas. Each line says whether its target is met.
'use strict';
const fs = require('fs');
const h = require('../tests/web/harness.js');

// The games of the site by their descriptions, and the scripted play of those that have one.
const kDescribed = JSON.parse(fs.readFileSync(`${h.site}/games.json`, 'utf8'));
const described = Object.fromEntries(kDescribed.map((d) => [d.name, d]));
const title = (game) => `time 12:00:00\n${described[game].title_script}`;
// Each plays on for a minute, game after game: the climbing game's monkey is told to play again
// and answers the speed question, the paddle game's serves with its paddle keys, and its N and 1
// start a new game at the challenge level Player once one is over (in play the paddle's routine
// empties the keyboard of them).
const kTrogGame = 'waitfor "and jump by using the F1 key." 5s\ntype 3\\n\n';
const kPlay = {
  trog: `${title('trog')}press Space\n` +
      'waitfor "Are you using a joystick (yes/no)?" 10s\ntype no\\n\n' +
      [5, 6, 7].map((seed) => `${kTrogGame}monkey Left,Right,Up,Down,F1 30s ${seed}\n`)
          .join('waitfor "Play again" 30s\ntype y\\n\n'),
  boxhops: `${title('boxhops')}press Space\n` +
      `waitfor "${described.boxhops.title_prompt}" 5s\npress Space\nmonkey U,I,Z,X,Y 60s 3\n`,
  rampartsmash: `${title('rampartsmash')}press 1\nwaitfor "3 - Master"\npress 1\n` +
      'waitfor "Press a key"\nmonkey Ins,CapsLock,N,1 50s 2\n',
};

// What each of the browser's processes is, from its command line.
// column: a name of its --type (or of its --utility-sub-type), the kind it is shown as
const kProcessKinds = [
  ['renderer', 'page'],
  ['gpu-process', 'compositor'],
  ['AudioService', 'audio'],
];
function kindOf(cmdline) {
  const kind = kProcessKinds.find(([name]) => cmdline.includes(`=${name}`) ||
                                              cmdline.includes(`.${name}`));
  return kind ? kind[1] : 'browser';
}

// utime + stime, in clock ticks, of a process or a thread, from its stat file; with its name.
function cpuOf(statFile) {
  const stat = fs.readFileSync(statFile, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return {name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
          ticks: Number(fields[11]) + Number(fields[12])};
}

// The ticks of a page process's pool threads: the engine compiling the game's code in the
// background (and collecting its garbage). A page without the game leaves them idle.
function poolTicks(pid) {
  let ticks = 0;
  for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      const thread = cpuOf(`/proc/${pid}/task/${tid}/stat`);
      if (thread.name.startsWith('ThreadPoolForeg')) ticks += thread.ticks;
    } catch (e) {
      // the thread has ended meanwhile
    }
  }
  return ticks;
}

// utime + stime, in clock ticks, of every process of this browser (they name its profile), in
// all and by kind; `pool`, the page's pool threads, is a part of `page`.
function browserTicks(profile) {
  const ticks = {all: 0, page: 0, compositor: 0, audio: 0, browser: 0, pool: 0};
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmdline.includes(profile)) continue;
      const t = cpuOf(`/proc/${pid}/stat`).ticks;
      const kind = kindOf(cmdline);
      ticks.all += t;
      ticks[kind] += t;
      if (kind === 'page') ticks.pool += poolTicks(pid);
    } catch (e) {
      // the process has ended meanwhile
    }
  }
  return ticks;
}
const kTicksPerSecond = 100;
// Seconds after a game's title screen in which the engine is still compiling its code.
const kCompiling = 20;
// Per cent of a core over `seconds`, by kind of process and of `all` of them.
async function coreShare(profile, seconds) {
  const a = browserTicks(profile);
  const start = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const b = browserTicks(profile);
  const share = (k) => (b[k] - a[k]) / kTicksPerSecond / ((Date.now() - start) / 1000) * 100;
  return Object.fromEntries(Object.keys(b).map((k) => [k, share(k)]));
}

// ARCADE_WEB_BENCH names the measures to run (size, load, prompt, play, latency, rewind; all when
// unset),
// ARCADE_WEB_GAMES the games (all when unset): e.g. ARCADE_WEB_BENCH=play ARCADE_WEB_GAMES=boxhops.
const kMeasures =
    (process.env.ARCADE_WEB_BENCH || 'size,load,prompt,play,latency,rewind').split(',');
const kGamesRun = (process.env.ARCADE_WEB_GAMES || Object.keys(described).join(',')).split(',');
const runs = (measure) => kMeasures.includes(measure);

const line = (what, value, target, met) =>
  console.log(`  ${what}: ${value} (target: ${target}): ${met ? 'met' : 'not met'}`);
const p99 = (xs) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * 0.99))];

// Each core share is measured in a browser of its own: what a page leaves behind when it closes
// (its audio stream, its process's clean-up) does not count against the next page, nor does the
// browser's own housekeeping, which starts about 30 s after its launch (its databases, metrics,
// history), whatever page it shows.
async function inFreshBrowser(measure) {
  const context = await h.launch();
  try {
    return await measure(context);
  } finally {
    await context.close();
  }
}

// Scripted play: from this long after the page opened (past the engine compiling the game's
// busiest code, as at the prompt) for this long, in pairs of fresh browsers: the game's page, then
// a page without the game making the same calls at the same times. A pair's difference is what the
// game itself costs the browser; the median of the pairs holds still where one window's share does
// not (the browser's housekeeping and its audio streams come and go in bursts of a point or two).
const kPlayFrom = 8 + kCompiling;
const kPlaySeconds = 10;
const kPairs = Number(process.env.ARCADE_WEB_PAIRS || 5);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const signed = (x) => `${x >= 0 ? '+' : ''}${x.toFixed(2)}`;
const byProcess = (share) => `page ${share.page.toFixed(2)} % (of it, ${share.pool.toFixed(2)} % ` +
    `its pool threads), compositor ${share.compositor.toFixed(2)} %, audio ` +
    `${share.audio.toFixed(2)} %, browser ${share.browser.toFixed(2)} %`;

// One pair: the game's page in scripted play, traced, then the bare page replaying the trace.
async function playPair(server, game) {
  const traced = await inFreshBrowser(async (context) => {
    const play = await h.open(context, `${server.url}${game}.html?script=bench-${game}.txt`);
    await play.mouse.click(5, 5);
    await play.waitForTimeout(kPlayFrom * 1000);
    const before = await play.evaluate(() => Arcade.counts());
    await play.evaluate(() => Arcade.trace(true));
    const start = Date.now();
    const share = await coreShare(context.profileDir, kPlaySeconds);
    const seconds = (Date.now() - start) / 1000;
    const calls = await play.evaluate(() => Arcade.trace(false));
    const after = await play.evaluate(() => Arcade.counts());
    const view = await play.evaluate(() => {
      const canvas = document.getElementById('screen');
      const r = canvas.getBoundingClientRect();
      return {left: r.left, top: r.top, width: r.width, height: r.height,
              sharp: canvas.classList.contains('sharp')};
    });
    const piece = calls.find(([, call]) => call === 'piece');
    const each = (k) => (after[k] - before[k]) / seconds;
    return {calls, view: {...view, rate: piece ? piece[3] : 0}, seconds, share, each,
            contexts: after.contexts - before.contexts};
  });
  const bare = await inFreshBrowser(async (context) => {
    const page = await context.newPage();
    await page.goto(`${server.url}bare_page.html`);
    await page.mouse.click(5, 5);  // lets it sound, as the player's click did
    // As old a browser as the play's: the browser's own housekeeping about 30 s after its launch
    // falls in both windows alike.
    await page.waitForTimeout(kPlayFrom * 1000);
    await page.evaluate(([calls, view]) => replay(calls, view), [traced.calls, traced.view]);
    return coreShare(context.profileDir, traced.seconds);
  });
  return {traced, bare, above: traced.share.all - bare.all};
}

async function playAgainstBare(server, game) {
  const pairs = [];
  for (let i = 0; i < kPairs; i++) pairs.push(await playPair(server, game));
  const {traced} = pairs[0];
  const pictures = traced.each('pictures');
  // What the browser's share goes to: each picture and each wait costs it about as much
  // whatever its size, the audio context as long as it is open.
  console.log(`  ${game}: in scripted play, a second: ${pictures.toFixed(1)} pictures of ` +
              `${(traced.each('pixels') / Math.max(1, pictures)).toFixed(0)} pixels, ` +
              `${traced.each('waits').toFixed(1)} waits, ` +
              `${traced.each('pieces').toFixed(1)} sound pieces; ` +
              `${traced.contexts} audio contexts made in ${traced.seconds.toFixed(0)} s`);
  pairs.forEach((p, i) => {
    console.log(`  ${game}: scripted play, ${kPlaySeconds} s from ${kPlayFrom} s, pair ${i + 1}: ` +
                `the game's page ${p.traced.share.all.toFixed(2)} % of a core (` +
                `${byProcess(p.traced.share)}), the page without the game ` +
                `${p.bare.all.toFixed(2)} % (${byProcess(p.bare)}): ${signed(p.above)} points`);
  });
  const above = median(pairs.map((p) => p.above));
  line(`${game}: browser in scripted play, above the page without the game making the same ` +
       `calls (median of ${kPairs} pairs)`, `${signed(above)} points of a core`, 'at most 1 point',
       above <= 1);
}

(async () => {
  const scripts = Object.fromEntries(Object.entries(kPlay).map(([g, s]) => [`bench-${g}.txt`, s]));
  scripts['bare_page.html'] = fs.readFileSync(`${__dirname}/bare_page.html`);
  const server = await h.serve(scripts);

  for (const game of runs('size') ? kGamesRun : []) {
    const bytes = ['js', 'wasm'].map((e) => fs.statSync(`${h.site}/${game}.${e}`).size)
                      .reduce((a, b) => a + b);
    line(`${game}: code and data`, `${(bytes / 1e6).toFixed(2)} MB`, 'at most 1.5 MB', bytes <= 1.5e6);
  }

  if (runs('load')) await inFreshBrowser(async (context) => {
    const picker = await context.newPage();
    await picker.goto(server.url);
    const pickerMs = await picker.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
    line('picker page loaded', `${pickerMs.toFixed(0)} ms`, 'under 1000 ms', pickerMs < 1000);
  });

  for (const game of kGamesRun) {
    if (runs('load') || runs('prompt')) await inFreshBrowser(async (context) => {
      const page = await h.open(context, `${server.url}${game}.html`);
      await page.waitForFunction(() => Arcade.presents() > 0, null, {timeout: h.kWait});
      const first = await page.evaluate(() => Arcade.firstPresent());
      await h.waitForText(page, described[game].title_prompt);
      const title = await page.evaluate(() => performance.now());
      if (runs('load')) {
        line(`${game}: load to first picture`, `${first.toFixed(0)} ms`, 'under 1000 ms', first < 1000);
        console.log(`  ${game}: load to the title screen complete: ${title.toFixed(0)} ms (the game draws it)`);
      }
      if (!runs('prompt')) return;
      await page.mouse.click(5, 5);  // a player's click: the page's sound runs from here on
      // For its first seconds the JavaScript engine compiles the game's busiest code again, in
      // the background, as it finds it busy; a player who stays at the prompt feels what follows.
      const startup = (await coreShare(context.profileDir, kCompiling)).all;
      console.log(`  ${game}: browser at the first prompt, its first ${kCompiling} s (the engine ` +
                  `compiling the game's code): ${startup.toFixed(2)} % of a core`);
      const idle = (await coreShare(context.profileDir, 5)).all;
      line(`${game}: browser at the first prompt, after those ${kCompiling} s`,
           `${idle.toFixed(2)} % of a core`, 'at most 2 %', idle <= 2);
    });
    if (runs('play') && !kPlay[game]) console.log(`  ${game}: no scripted play in bench/web.js, not measured`);
    if (runs('play') && kPlay[game]) await playAgainstBare(server, game);
  }

  // Key to picture: a letter typed at the climbing game's question and taken back, 40 times.
  if (runs('latency')) await inFreshBrowser(async (context) => {
    const page = await h.open(context, `${server.url}trog.html`);
    await h.waitForText(page, described.trog.title_prompt);
    await page.keyboard.press('Space');
    await h.waitForText(page, 'Are you using a joystick (yes/no)?');
    for (let i = 0; i < 40; i++) {
      const before = await page.evaluate(() => Arcade.latencies().length);
      await page.keyboard.press(i % 2 ? 'Backspace' : 'n');
      await page.waitForFunction((n) => Arcade.latencies().length > n, before, {timeout: h.kWait});
      await page.waitForTimeout(150 + (i * 37) % 200);  // presses at no fixed phase of the frames
    }
    const lat = await page.evaluate(() => Arcade.latencies());
    line('key press to changed canvas, p99', `${p99(lat).toFixed(1)} ms over ${lat.length} presses`,
         'at most 25 ms', p99(lat) <= 25);
  });
  // Moves in time: a recorded 10-minute run of the pyramid game watched, sought ahead to its
  // end, back one second (the replay a rewind makes) and back to its middle.
  if (runs('rewind')) await inFreshBrowser(async (context) => {
    const play = `time 18:45:00\nmonkey U,I,Z,X,U,I,Z,X,Y,Space 600s 1\n`;
    const recorded = h.runNative('boxhops', play, ['--record', 'rec.txt']).files['rec.txt'];
    const watched = await h.serve({'bench-watched.txt': recorded});
    const page = await h.open(context, `${watched.url}boxhops.html?watch=bench-watched.txt`);
    await page.waitForFunction(() => /^watching/.test(document.getElementById('status').textContent),
                               null, {timeout: h.kWait});
    const seek = (ms) => page.evaluate(async (to) => {
      const start = performance.now();
      Arcade.seek(to);
      while (Math.abs(Arcade.virtualMs() - to) > 20) await new Promise((r) => setTimeout(r, 1));
      return performance.now() - start;
    }, ms);
    const ahead = await seek(599000);
    const back = await seek(598000);
    const middle = await seek(300000);
    line('boxhops, a watched 10-minute run sought ahead to its end', `${ahead.toFixed(0)} ms`,
         'at most 600 ms', ahead <= 600);
    line('boxhops, back 1 s after 10 minutes (the replay of a rewind)', `${back.toFixed(0)} ms`,
         'at most 500 ms', back <= 500);
    line('boxhops, sought back to the middle', `${middle.toFixed(0)} ms`, 'at most 600 ms',
         middle <= 600);
    await page.close();
    await watched.close();
  });
  await server.close();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
