// Lays out the static site: node build-site.js OUT WASM_DIR NATIVE_DIR GAMES_JSON. A picker page,
// one page per game, each game's code, and its title picture taken by the headless host from its
// title screen; the games and what the pages say of them come from their descriptions (GAMES_JSON,
// the native programs' --describe), which the site also carries as games.json.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');

const [out, wasmDir, nativeDir, gamesJson] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!out || !wasmDir || !nativeDir || !gamesJson) {
  console.error('usage: node build-site.js OUT WASM_DIR NATIVE_DIR GAMES_JSON');
  process.exit(2);
}
const here = __dirname;
const described = JSON.parse(fs.readFileSync(gamesJson, 'utf8'));
// The keys as a sentence: "Cursor keys walk and climb, F1 jumps; ...; the questions are typed."
const sentence = (lines) => {
  const s = lines.join('; ');
  return s.charAt(0).toUpperCase() + s.slice(1) + '.';
};
// What the page's script (page.js) reads of each game.
const kGames = described.map((d) => ({
  name: d.name,
  title: d.title,
  line: d.summary,
  keys: sentence(d.keys),
  titleScript: d.title_script,
  touch: d.touch.map((b) => [b.label, b.press, b.pad, b.row]),
  tap: {key: d.tap.press, prompt: d.tap.prompt},
}));
const html = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
                        .replace(/"/g, '&quot;');
fs.mkdirSync(out, {recursive: true});
for (const f of ['share_link.js', 'page.js', 'page.css']) fs.copyFileSync(path.join(here, f), path.join(out, f));
fs.copyFileSync(gamesJson, path.join(out, 'games.json'));
fs.writeFileSync(path.join(out, 'games.js'), `// The games on the pages, from their descriptions.
'use strict';
const kGames = [
${kGames.map((g) => `  ${JSON.stringify(g)}`).join(',\n')},
];
if (typeof module !== 'undefined') module.exports = {kGames};
`);

const template = fs.readFileSync(path.join(here, 'game.html'), 'utf8');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'arcade-site-'));
for (const g of kGames) {
  for (const ext of ['js', 'wasm']) {
    fs.copyFileSync(path.join(wasmDir, `${g.name}.${ext}`), path.join(out, `${g.name}.${ext}`));
  }
  const script = path.join(work, `${g.name}.txt`);
  const picture = path.resolve(out, `${g.name}-title.png`);
  fs.writeFileSync(script, `${g.titleScript}shot ${picture}\n`);
  execFileSync(path.join(nativeDir, g.name), ['--headless', '--script', script], {cwd: work, stdio: 'inherit'});
  fs.writeFileSync(path.join(out, `${g.name}.html`),
                   template.replace(/@NAME@/g, g.name).replace(/@TITLE@/g, html(g.title))
                       .replace(/@KEYS@/g, html(g.keys)));
}
fs.rmSync(work, {recursive: true, force: true});

const cards = kGames.map((g) => `  <li>
    <a href="${g.name}.html"><img src="${g.name}-title.png" alt="The title screen of ${html(g.title)}"></a>
    <h2><a href="${g.name}.html">${html(g.title)}</a></h2>
    <p>${html(g.line)}</p>
    <p class="keys">${html(g.keys)}</p>
  </li>`).join('\n');
fs.writeFileSync(path.join(out, 'index.html'), `<!DOCTYPE html>
<!-- The game picker. -->
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Arcade games of the early PC</title>
<link rel="stylesheet" href="page.css">
<link rel="icon" href="data:,">
</head>
<body>
<main class="picker">
<h1>Arcade games of the early PC</h1>
<p>Pick a game. Sound starts with your first click or key.</p>
<ul>
${cards}
</ul>
</main>
</body>
</html>
`);
console.log(`site in ${out}`);
