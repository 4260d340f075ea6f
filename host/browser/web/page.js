// The page side of the browser host: the canvas, Web Audio, keys, touch buttons and gamepad, the
// page's clock and visibility, the script or shared run in the address, recordings, share links,
// saved pictures and videos, and the game's end.
'use strict';

const Arcade = (() => {
  const game = kGames.find((g) => g.name === document.body.dataset.game);
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  // Not desynchronized: such a canvas stays black on some compositing paths (a display without a
  // graphics card) while the game draws on it.
  const context = canvas.getContext('2d', {alpha: false});
  const params = new URLSearchParams(location.search);

  // Sound: samples scheduled this far ahead of the audio clock; further ahead they are dropped,
  // so the sound is never more than about 50 ms behind the picture.
  const kLead = 0.02;
  const kMaxAhead = 0.045;

  let ready = false;  // the game's runtime takes calls
  let ended = false;
  // For measurements: pictures shown and their pixels, waits at retraces, sound pieces played,
  // audio contexts made.
  const counts = {pictures: 0, pixels: 0, waits: 0, pieces: 0, contexts: 0};
  let firstPresent = 0;  // on the page's clock, from the start of its loading
  let keyTimes = [];     // of the keys since the last picture
  const latencies = [];  // from a key to the next picture, milliseconds
  const errors = [];
  // For measurements: the calls the page makes to the browser while traced, each with its time.
  let trace = null;
  const traced = (...call) => {
    trace.push([performance.now(), ...call]);
  };

  // --- the picture -------------------------------------------------------------------------------

  // The monitor picture with its border: 720 dots of 5/12 of a scan line, 240 lines.
  const kDots = 720;
  const kLines = 240;
  const kAspect = (kDots * 5 / 12) / kLines;
  // The picture's size in device pixels within a box of `boxW` x `boxH` of them, for a canvas of
  // `width` pixels across. Sharp: each pixel a block of whole device pixels (no column wider than
  // another), as many to a scan line as fit and as many across as come nearest the monitor's
  // shape; smooth, or in a box too small for that, the largest picture of the monitor's shape.
  function pictureSize(boxW, boxH, width, sharp) {
    for (let lines = Math.floor(boxH / kLines); sharp && lines > 0; lines--) {
      const shape = lines * kLines * kAspect;  // the width of the monitor's shape
      const off = (across) => Math.abs(Math.log(across * width / shape));
      const below = Math.floor(shape / width);
      const across = Math.min(below > 0 && off(below) <= off(below + 1) ? below : below + 1,
                              Math.floor(boxW / width));
      if (across > 0) return {width: across * width, height: lines * kLines};
    }
    const height = Math.max(1, Math.floor(Math.min(boxH, boxW / kAspect)));
    return {width: Math.max(1, Math.floor(height * kAspect)), height};
  }
  // Sizes the canvas into its box, centred on whole device pixels, so that a sharp picture's
  // pixels land on the screen's.
  function fit() {
    const box = $('monitor').getBoundingClientRect();
    const sharp = $('sharp').checked;
    const ratio = window.devicePixelRatio || 1;
    const size = pictureSize(box.width * ratio, box.height * ratio, canvas.width, sharp);
    const place = (start, room, length) =>
      (Math.round(start * ratio + (room * ratio - length) / 2) / ratio - start);
    Object.assign(canvas.style, {
      width: `${size.width / ratio}px`, height: `${size.height / ratio}px`,
      left: `${place(box.left, box.width, size.width)}px`,
      top: `${place(box.top, box.height, size.height)}px`,
    });
    canvas.classList.toggle('sharp', sharp);
  }

  let image = null;  // the canvas's view of the game's picture buffer
  function present(ptr, width, height, x, y, w, h) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      fit();  // a sharp picture's size follows its pixels
    }
    // The game draws into the same buffer picture after picture: its view is made again only
    // when the buffer moves or its memory grows.
    if (!image || image.ptr !== ptr || image.width !== width || image.height !== height ||
        image.pixels.buffer !== Module.HEAPU8.buffer) {
      const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, ptr, width * height * 4);
      image = {ptr, width, height, pixels, data: new ImageData(pixels, width, height)};
    }
    context.putImageData(image.data, 0, 0, x, y, w, h);
    if (trace) traced('picture', width, height, x, y, w, h);
    const now = performance.now();
    if (counts.pictures++ === 0) firstPresent = now;
    counts.pixels += w * h;
    keyTimes.forEach((t) => latencies.push(now - t));
    keyTimes = [];
  }

  // --- time --------------------------------------------------------------------------------------

  let wakeUp = null;  // ends a wait that input may end early
  function wake() {
    if (wakeUp) wakeUp();
  }
  function wait(ms, onInput) {
    counts.waits++;
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        wakeUp = null;
        if (trace) traced('wake');
        resolve();
      }, Math.max(0, ms));
      if (onInput) {
        wakeUp = () => {
          wakeUp = null;
          clearTimeout(timer);
          if (trace) traced('wake');
          resolve();
        };
      }
    });
  }
  // Kept from the page's events rather than asked at every retrace.
  const isActive = () => document.visibilityState === 'visible' && document.hasFocus();
  let activeNow = isActive();
  const active = () => activeNow;
  let onActive = [];
  function untilActive() {
    return new Promise((resolve) => {
      if (active()) resolve();
      else onActive.push(resolve);
    });
  }
  // A change either way ends the game's wait: its next retrace stops its time, or it goes on at
  // once.
  function activity() {
    activeNow = isActive();
    $('paused').hidden = activeNow || !ready || ended;
    wake();
    if (!activeNow) return;
    const waiting = onActive;
    onActive = [];
    waiting.forEach((resolve) => resolve());
  }
  document.addEventListener('visibilitychange', activity);
  window.addEventListener('blur', activity);
  window.addEventListener('focus', activity);

  // --- sound -------------------------------------------------------------------------------------

  // The audio context is made at the first click or key (before it, a browser would not let it
  // sound), closed after a while of silence and made again at the next sound: an open one costs
  // the browser a few per cent of a core even when it plays nothing, suspended or not.
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  const kRestAfter = 0.75;  // seconds of silence
  let audio = null;
  let gain = null;
  let analyser = null;
  let next = 0;
  let peak = 0;  // the loudest sample heard since the last audioLevel()
  let rate = 0;  // the context's sample rate, known before the context exists
  let resting = null;
  let waiting = [];  // pieces that came while the context was starting, played once it runs
  if (AudioContextClass) {
    try {
      const probe = new AudioContextClass();  // suspended: it tells the rate and is closed
      rate = probe.sampleRate;
      probe.close();
    } catch (e) {
      rate = 0;
    }
  }
  if (!rate) $('no-sound').hidden = false;
  function makeAudio() {
    if (audio || !rate) return;
    try {
      audio = new AudioContextClass({sampleRate: rate});
      counts.contexts++;
      if (trace) traced('open');
      gain = audio.createGain();
      analyser = audio.createAnalyser();
      gain.connect(analyser);
      if (video) gain.connect(video.sound);
      analyser.connect(audio.destination);
      volume();
      next = 0;
      const made = audio;
      audio.resume().then(() => {
        if (audio !== made) return;
        const pieces = waiting;
        waiting = [];
        pieces.forEach(schedule);
        rest();
      });
    } catch (e) {
      audio = null;
      rate = 0;
      $('no-sound').hidden = false;
    }
  }
  // The context is closed kRestAfter after the end of the last piece; the timer looks at that
  // time when it fires rather than being set again at every piece.
  let restAt = 0;  // on the page's clock
  function rest() {
    restAt = performance.now() + (Math.max(0, next - audio.currentTime) + kRestAfter) * 1000;
    if (resting) return;
    const look = () => {
      resting = null;
      if (!audio) return;
      const left = restAt - performance.now();
      if (left > 0 || video) {  // a video being recorded keeps the context its sound goes to
        resting = setTimeout(look, Math.max(left, kRestAfter * 1000));
        return;
      }
      audio.close();
      if (trace) traced('close');
      audio = null;
      gain = null;
      analyser = null;
      spare = [];
    };
    resting = setTimeout(look, restAt - performance.now());
  }
  function volume() {
    if (gain) gain.gain.value = $('mute').checked ? 0 : $('volume').value / 100;
  }
  let allowed = false;  // a click or key came: the page may sound
  function startSound() {
    allowed = true;
    makeAudio();
  }
  // Buffers whose pieces have played are filled again: making one for each piece costs the page
  // as much again as the rest of playing it.
  const kSpares = 32;
  const kReuseAfter = 0.1;  // seconds after its piece's end on the audio clock
  let spare = [];           // {buffer, free: the audio clock from which it may be filled again}
  function bufferFor(length, now, end) {
    let s = spare.find((b) => b.buffer.length === length && b.free <= now);
    if (!s) {
      s = {buffer: audio.createBuffer(1, length, audio.sampleRate), free: 0};
      if (spare.length < kSpares) spare.push(s);
    }
    s.free = end + kReuseAfter;
    return s.buffer;
  }
  function schedule(samples) {
    const now = audio.currentTime;
    if (next < now + 0.002) next = now + kLead;  // ran dry: start a little ahead again
    if (next > now + kMaxAhead) return;
    const buffer = bufferFor(samples.length, now, next + samples.length / audio.sampleRate);
    buffer.copyToChannel(samples, 0);
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(gain);
    source.start(next);
    counts.pieces++;
    if (trace) traced('piece', samples.length, audio.sampleRate);
    next += samples.length / audio.sampleRate;
  }
  function sound(ptr, count) {
    if (!allowed || !rate || count === 0) return;
    const samples = new Float32Array(Module.HEAPF32.buffer, ptr, count);
    makeAudio();
    if (audio.state !== 'running') {
      // Starting: kept (a copy) for when it runs, at most as much as may lag behind the picture.
      waiting.push(samples.slice());
      let kept = waiting.reduce((n, w) => n + w.length, 0);
      while (kept > kMaxAhead * rate && waiting.length > 1) kept -= waiting.shift().length;
      return;
    }
    rest();
    schedule(samples);
  }
  function audioLevel() {
    if (!analyser) return 0;
    const samples = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(samples);
    for (const s of samples) peak = Math.max(peak, Math.abs(s));
    const level = peak;
    peak = 0;
    return level;
  }

  // --- keys, touch buttons, gamepad ----------------------------------------------------------------

  // Calls into the game while it waits at a retrace. Not ccall: that would wait for main's end.
  function withStrings(strings, call) {
    const pointers = strings.map((s) => {
      const size = Module.lengthBytesUTF8(s) + 1;
      const p = Module._malloc(size);
      Module.stringToUTF8(s, p, size);
      return p;
    });
    try {
      return call(...pointers);
    } finally {
      pointers.forEach((p) => Module._free(p));
    }
  }

  // The character a key types (its code point), 0 for a key that types none.
  const typedBy = (e) => ([...e.key].length === 1 ? e.key.codePointAt(0) : 0);
  // The game has the keys while nothing else on the page has the focus (the picture or the page
  // itself has it). F10, a key no game reads, hands them to the page's controls, where Tab goes on.
  const kLeave = 'F10';
  const held = new Set();  // the codes down in the game: each goes up there, wherever the focus is
  const gameHasFocus = () =>
    [canvas, document.body, document.documentElement, null].includes(document.activeElement);
  function gameKey(e, down) {
    withStrings([e.code],
                (c) => Module._arcade_key(c, typedBy(e), down ? 1 : 0, e.altKey ? 1 : 0));
    wake();
  }
  function onKey(e, down) {
    if (!ready || ended) return;
    if (!down) {
      if (!held.delete(e.code)) return;
      e.preventDefault();
      gameKey(e, false);
      return;
    }
    if (!gameHasFocus()) return;
    if (e.code === kLeave) {
      e.preventDefault();
      $('controls').querySelector('a, button, input').focus();
      return;
    }
    // The browser's shortcuts stay the browser's; F11 and F12 too.
    if (e.ctrlKey && e.code !== 'ControlLeft' && e.code !== 'ControlRight') return;
    if (e.metaKey || e.code === 'F11' || e.code === 'F12') return;
    e.preventDefault();
    startSound();
    if (e.repeat) return;  // the machine repeats held keys itself
    keyTimes.push(e.timeStamp);
    held.add(e.code);
    gameKey(e, true);
  }
  window.addEventListener('keydown', (e) => onKey(e, true));
  window.addEventListener('keyup', (e) => onKey(e, false));

  function buttonKey(name, down) {
    if (!ready || ended) return;
    withStrings([name], (n) => Module._arcade_button(n, down ? 1 : 0));
    wake();
  }
  // Moves in time and watching, by the host's numbers of its controls (host/session/controls.h).
  const kControls = ['rewind', 'mark', 'back', 'takeover', 'pause', 'slower', 'faster', 'seekback',
                     'seekahead'];
  function control(name, down) {
    if (!ready || ended) return;
    Module._arcade_control(kControls.indexOf(name), down ? 1 : 0);
    wake();
  }
  function timeButtons() {
    for (const b of document.querySelectorAll('#time button')) {
      const name = b.dataset.control;
      const release = () => {
        if (b.classList.contains('held')) control(name, false);
        b.classList.remove('held');
      };
      b.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        b.classList.add('held');
        startSound();
        control(name, true);
      });
      b.addEventListener('pointerup', release);
      b.addEventListener('pointerleave', release);
      b.addEventListener('pointercancel', release);
    }
    const seek = $('seek');
    seek.addEventListener('input', () => { seek.dataset.moving = '1'; });
    seek.addEventListener('change', () => {
      delete seek.dataset.moving;
      if (!ready || ended) return;
      Module._arcade_seek(Number(seek.value));
      wake();
      seek.blur();
    });
  }
  // The status line the host writes: time running backwards, a watched run, a take-over.
  function status(text) {
    $('status').textContent = text;
    const watching = text.startsWith('watching');
    for (const b of document.querySelectorAll('#time .watch')) b.hidden = !watching;
    const seek = $('seek');
    seek.hidden = !watching;
    if (watching && !seek.dataset.moving) {
      seek.max = String(Math.round(Module._arcade_watch_length_ms()));
      seek.value = String(Math.round(Module._arcade_virtual_ms()));
    }
  }
  function typeText(text) {  // one key after the other, 60 ms each
    [...text].forEach((c, i) => {
      setTimeout(() => buttonKey(c, true), i * 120);
      setTimeout(() => buttonKey(c, false), i * 120 + 60);
    });
  }
  // Holds `what` while a finger (or the mouse) presses `element`, from a press that `when` allows.
  function holdOnPress(element, what, when = () => true) {
    let held = false;
    const release = () => {
      if (held) buttonKey(what, false);
      held = false;
      element.classList.remove('held');
    };
    element.addEventListener('pointerdown', (e) => {
      if (!when(e)) return;
      e.preventDefault();
      startSound();
      element.setPointerCapture(e.pointerId);
      held = true;
      element.classList.add('held');
      buttonKey(what, true);
    });
    element.addEventListener('pointerup', release);
    element.addEventListener('pointercancel', release);
    element.addEventListener('lostpointercapture', release);
  }
  function touchButtons() {
    const rows = {move: [], act: []};
    for (const [label, what, pad, row] of game.touch) {
      while (rows[pad].length <= row) {
        const div = document.createElement('div');
        div.className = 'row';
        $(`pad-${pad}`).appendChild(div);
        rows[pad].push(div);
      }
      const b = document.createElement('button');
      b.textContent = label;
      b.dataset.key = what;
      if (what.startsWith('type:')) {
        b.addEventListener('pointerdown', (e) => {
          e.preventDefault();
          startSound();
          typeText(what.slice(5));
        });
      } else {
        holdOnPress(b, what);
      }
      rows[pad][row].appendChild(b);
    }
    // A finger on the picture is the game's "any key" while it asks for one.
    holdOnPress(canvas, game.tap.key, (e) => e.pointerType !== 'mouse' && ready && !ended &&
                                             game.tap.prompt !== '' &&
                                             Arcade.text().includes(game.tap.prompt));
  }
  const showTouch = () => {
    document.body.classList.toggle('touch', $('show-touch').checked);
    fit();
  };

  // Only when the player asks for it: a page that listens for gamepads keeps the browser polling
  // its devices, a few per cent of a core, and it is asked at every retrace.
  let gamepads = false;
  function gamepad() {  // x | y << 8 | button << 16, or -1 without a gamepad
    if (!gamepads) return -1;
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    const pad = [...pads].find((p) => p && p.connected);
    if (!pad || pad.axes.length < 2) return -1;
    const axis = (v) => Math.max(0, Math.min(255, Math.round((v + 1) * 127.5)));
    const button = pad.buttons.length > 0 && pad.buttons[0].pressed ? 1 : 0;
    return axis(pad.axes[0]) | axis(pad.axes[1]) << 8 | button << 16;
  }

  // --- a script's pictures -----------------------------------------------------------------------

  // Only a plain file name of this folder is ever fetched: no path, no address.
  const plainName = (name) => /^[A-Za-z0-9_][A-Za-z0-9_.-]*$/.test(name);
  // A name from the address as it may be shown: control characters as escapes.
  const printable = (name) => name.replace(/[\u0000-\u001f\u007f-\u009f]/g,
                                           (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
  const written = [];  // the pictures the script may write, offered when the run ends
  const kPngSignature = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A];

  // As the browser decodes the file, alpha laid over black (the canvas has none), as natively.
  async function decodePicture(blob) {
    const image = await createImageBitmap(
        blob, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const off = new OffscreenCanvas(image.width, image.height).getContext('2d', {alpha: false});
    off.drawImage(image, 0, 0);
    return off.getImageData(0, 0, image.width, image.height);
  }

  // The pictures the script's compare lines name, fetched from this folder, decoded by the browser
  // and put into the program's files, where the run reads them. Returns why one could not be, or
  // null when all are there.
  async function putPictures(script, text) {
    const listing = withStrings(
        [text, script], (t, f) => Module.UTF8ToString(Module._arcade_script_pictures(t, f)));
    const reads = new Map();  // file -> the line of its first compare
    for (const row of listing.split('\n')) {
      const [kind, ...rest] = row.split('\t');
      if (kind === 'read' && !reads.has(rest[1])) reads.set(rest[1], rest[0]);
      if (kind === 'write') written.push(rest[0]);
    }
    for (const [file, line] of reads) {
      const where = `${script}:${line}: compare: `;
      if (!plainName(file)) return `${where}'${file}' is not a file name of this folder`;
      let blob;
      try {
        const response = await fetch(file);
        if (!response.ok) return `${where}${file}: ${response.status} ${response.statusText}`;
        blob = await response.blob();
      } catch (e) {
        return `${where}${file}: could not be fetched (${e.message})`;
      }
      if (blob.size > Module._arcade_max_golden_bytes()) {
        return `${where}${file}: larger than ${Module._arcade_max_golden_bytes()} bytes; refused`;
      }
      // The browser decodes any picture; a golden is a PNG file, as natively.
      const signature = new Uint8Array(await blob.slice(0, 8).arrayBuffer());
      if (!kPngSignature.every((b, i) => signature[i] === b)) {
        return `${where}${file}: not a PNG file`;
      }
      let image;
      try {
        image = await decodePicture(blob);
      } catch (e) {
        return `${where}${file}: not a picture this browser can read`;
      }
      const pixels = Module._malloc(image.data.length);
      if (!pixels) return `${where}${file}: too large a picture`;
      Module.HEAPU8.set(image.data, pixels);
      const why = withStrings([file], (f) => Module.UTF8ToString(
          Module._arcade_put_picture(f, pixels, image.width, image.height)));
      Module._free(pixels);
      if (why) return `${where}${why}`;
    }
    return null;
  }

  // The pictures the run wrote (shot, a failed compare's), a link each to save it under its name.
  function offerPictures() {
    const list = $('ended-pictures').querySelector('ul');
    list.replaceChildren();
    for (const name of written) {
      let bytes;
      try {
        bytes = Module.FS.readFile(name);
      } catch (e) {
        continue;  // not written: the run ended before, or the compare passed
      }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
      link.download = name;
      link.textContent = name;
      list.appendChild(document.createElement('li')).appendChild(link);
    }
    $('ended-pictures').hidden = list.childElementCount === 0;
  }

  // --- the run -----------------------------------------------------------------------------------

  // The recording lies in a folder of its own, apart from the script and its pictures, whose
  // plain names can never be its.
  const kRecordingFolder = '/recording';
  const kRecording = `${kRecordingFolder}/session.txt`;

  function saveRecording() {
    // Before the program has started (a refused script, the code still loading) nothing was
    // played, so there is no recording to save.
    if (!ready || !Module.FS.analyzePath(kRecording).exists) return;
    const text = Module.FS.readFile(kRecording, {encoding: 'utf8'});
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
    link.download = `${game.name}-session.txt`;
    document.body.appendChild(link);
    link.click();
    link.remove();
  }

  // The run so far as a link in the address (and the clipboard): the recording up to this moment,
  // which replays to the picture shown now.
  async function share() {
    if (!ready || ended || !Module.FS.analyzePath(kRecording).exists) return;
    Module._arcade_recording_to_now();
    // Without the recorder's comment, as the native --share-link makes it.
    const text = Module.FS.readFile(kRecording, {encoding: 'utf8'}).replace(/^(#[^\n]*\n)+/, '');
    const link = await ShareLink.make(game.name, text);
    history.replaceState(null, '', link);
    let copied = false;
    try {
      await navigator.clipboard.writeText(location.href);
      copied = true;
    } catch (e) {
      // not allowed here: the address holds it
    }
    const note = $('share-note');
    note.textContent = `The link (${location.href.length.toLocaleString('en')} characters) is in ` +
        `the address${copied ? ' and copied' : ''}.`;
    note.hidden = false;
    return location.href;
  }

  function offer(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
  }

  // The picture as shown: the canvas at its size on the screen, pixels sharp when Sharp is on.
  let pictures = 0;
  function savePicture() {
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const out = document.createElement('canvas');
    out.width = Math.round(box.width * ratio);
    out.height = Math.round(box.height * ratio);
    const c = out.getContext('2d', {alpha: false});
    c.imageSmoothingEnabled = !$('sharp').checked;
    c.drawImage(canvas, 0, 0, out.width, out.height);
    out.toBlob((blob) => offer(blob, `${game.name}-${++pictures}.png`), 'image/png');
  }

  // A video of the canvas and the sound from the click until the next click or the game's end.
  let video = null;  // {recorder, sound: the audio graph's stream destination, draw}
  const kVideoWidth = 960;
  const kVideoHeight = 720;
  function saveVideo() {
    if (video) {
      video.recorder.stop();
      return;
    }
    if (!ready || ended || typeof MediaRecorder === 'undefined') return;
    startSound();
    // The canvas holds the adapter's own pixels (720 or 360 across 240), which a player would show
    // squeezed or stretched: the video gets the monitor's 4:3 shape, as --video writes it.
    const frame = document.createElement('canvas');
    frame.width = kVideoWidth;
    frame.height = kVideoHeight;
    const paint = frame.getContext('2d', {alpha: false});
    paint.imageSmoothingEnabled = false;
    const draw = () => {
      paint.drawImage(canvas, 0, 0, frame.width, frame.height);
      if (video && video.draw === draw) requestAnimationFrame(draw);
    };
    const stream = frame.captureStream(60);
    let sound = null;
    if (audio) {
      sound = audio.createMediaStreamDestination();
      gain.connect(sound);
      sound.stream.getAudioTracks().forEach((t) => stream.addTrack(t));
    }
    const type = ['video/webm;codecs=vp9,opus', 'video/webm'].find(
        (t) => MediaRecorder.isTypeSupported(t));
    const recorder = new MediaRecorder(stream, {mimeType: type});
    const pieces = [];
    recorder.ondataavailable = (e) => {
      if (e.data.size > 0) pieces.push(e.data);
    };
    recorder.onstop = () => {
      stream.getTracks().forEach((t) => t.stop());
      if (gain && sound) gain.disconnect(sound);
      video = null;
      $('save-video').textContent = 'Save video';
      offer(new Blob(pieces, {type: 'video/webm'}), `${game.name}-video.webm`);
    };
    video = {recorder, sound, draw};
    draw();
    recorder.start(1000);
    $('save-video').textContent = 'Stop video';
  }

  // What the address asks to play besides the game, if anything.
  const fromAddress = location.hash.startsWith(ShareLink.kMark) ? 'shared run' :
      params.has('script') ? 'script' : params.has('watch') ? 'recorded run' : null;
  // `refused`: what the address asks to play was not played; the game can be played without it.
  function end(status, refused = false) {
    ended = true;
    if (video) video.recorder.stop();
    $('paused').hidden = true;
    $('ended-text').textContent = refused ? `The ${fromAddress} could not be played.` :
        status === 0 ? 'The game has ended.' : `The game has ended (status ${status}).`;
    $('ended-errors').textContent = errors.join('\n');
    if (ready) offerPictures();
    $('again').hidden = refused;
    $('without').hidden = !refused;
    $('ended').hidden = false;
    (refused ? $('without') : $('again')).focus();
  }

  // main(argc, argv) through ccall's asynchronous form: it resolves with main's status once the
  // program has ended, however often it gave control back to the page meanwhile.
  function runMain(args) {
    const all = [game.name, ...args];
    const argv = Module._malloc((all.length + 1) * 4);
    all.forEach((a, i) => {
      const size = Module.lengthBytesUTF8(a) + 1;
      const p = Module._malloc(size);
      Module.stringToUTF8(a, p, size);
      Module.HEAPU32[(argv >> 2) + i] = p;
    });
    Module.HEAPU32[(argv >> 2) + all.length] = 0;
    Promise.resolve(Module.ccall('main', 'number', ['number', 'number'], [all.length, argv],
                                 {async: true}))
        // Status 2 before any picture: the script was refused before the program ran.
        .then((status) => end(status, status === 2 && fromAddress !== null && counts.pictures === 0),
              (e) => {
          errors.push(String(e));
          end(1);
        });
  }

  // The script's text, or why it cannot be played. Read no further than the native hosts would
  // (8 MiB), and only text: its bytes are never shown.
  const kMaxScript = 8 * 1024 * 1024;
  async function readScript(name) {
    if (!plainName(name)) return {why: `'${printable(name)}' is not a file name of this folder`};
    const stop = new AbortController();
    const tooLarge = {why: `${name}: the script is larger than 8 MiB; refused`};
    const parts = [];
    try {
      const response = await fetch(name, {signal: stop.signal});
      if (!response.ok) return {why: `${name}: ${response.status} ${response.statusText}`};
      if (Number(response.headers.get('Content-Length')) > kMaxScript) {
        stop.abort();
        return tooLarge;
      }
      const reader = response.body.getReader();
      for (let size = 0; ;) {
        const {done, value} = await reader.read();
        if (done) break;
        size += value.length;
        if (size > kMaxScript) {
          stop.abort();
          return tooLarge;
        }
        parts.push(value);
      }
    } catch (e) {
      return {why: `${name}: could not be fetched (${e.message})`};
    }
    let text;
    try {
      text = new TextDecoder('utf-8', {fatal: true}).decode(await new Blob(parts).arrayBuffer());
    } catch (e) {
      return {why: `${name}: not a text file`};
    }
    // Control characters but tab, line ends and form feed show as nothing readable.
    const control = text.search(/[\u0000-\u0008\u000b\u000e-\u001f\u007f]/);
    if (control >= 0) {
      return {why: `${name}:${text.slice(0, control).split('\n').length}: not a text file (a control character)`};
    }
    return {text};
  }

  async function start() {
    const args = ['--record', kRecording];
    let script = params.get('script');
    let scriptText = null;
    if (location.hash.startsWith(ShareLink.kMark)) {
      // A shared run, watched (pause, speed, seek, take over): it plays from the link alone,
      // nothing fetched.
      const run = await ShareLink.read(location.hash, game.name);
      if (run.error) {
        errors.push(`share link: ${run.error}`);
        end(2, true);
        return;
      }
      script = 'shared-run.txt';
      scriptText = run.script;
      args.push('--watch', script);
    } else if (script !== null) {
      const read = await readScript(script);
      if (read.why) {
        errors.push(`script: ${read.why}`);
        end(2, true);
        return;
      }
      scriptText = read.text;
      args.push('--script', script);
    } else if (params.has('watch')) {
      // A recorded run from the same folder, watched.
      script = params.get('watch');
      const read = await readScript(script);
      if (read.why) {
        errors.push(`watch: ${read.why}`);
        end(2, true);
        return;
      }
      scriptText = read.text;
      args.push('--watch', script);
    }
    if (params.has('sound-log')) args.push('--sound-log', 'sound.log');
    window.Module = {
      canvas,
      preRun: [() => {
        Module.FS.mkdir(kRecordingFolder);
        if (scriptText !== null) Module.FS.writeFile(script, scriptText);
      }],
      onRuntimeInitialized: async () => {
        ready = true;
        activity();  // a page that lost the focus while loading says it is paused
        if (scriptText !== null && args.includes('--script')) {
          const refused = await putPictures(script, scriptText);
          if (refused) {
            errors.push(refused);
            end(2, true);
            return;
          }
        }
        runMain(args);
      },
      print: (text) => console.log(text),
      printErr: (text) => {
        errors.push(text);
        console.warn(text);
      },
    };
    const tag = document.createElement('script');
    tag.src = `${game.name}.js`;
    document.body.appendChild(tag);
  }

  // The player's settings, kept in the browser's storage for every game's page and for the next
  // visit (not kept where the browser refuses storage: a page from a file, say). A touchscreen
  // shows the touch keys until the player says otherwise.
  const kSettings = {volume: 'value', mute: 'checked', sharp: 'checked', 'show-touch': 'checked',
    gamepad: 'checked'};
  function settings() {
    $('show-touch').checked = window.matchMedia('(pointer: coarse)').matches;
    for (const [id, property] of Object.entries(kSettings)) {
      const input = $(id);
      const key = `arcade-${id}`;
      try {
        const kept = localStorage.getItem(key);
        if (kept !== null) input[property] = property === 'checked' ? kept === '1' : kept;
      } catch (e) {
        // storage refused: the page's own defaults
      }
      input.addEventListener('change', () => {
        try {
          localStorage.setItem(key, property === 'checked' ? (input.checked ? '1' : '0') : input.value);
        } catch (e) {
          // storage refused: not kept
        }
      });
    }
    gamepads = $('gamepad').checked;
  }

  function controls() {
    $('volume').addEventListener('input', volume);
    $('mute').addEventListener('change', volume);
    $('sharp').addEventListener('change', fit);
    $('show-touch').addEventListener('change', showTouch);
    $('fullscreen').addEventListener('click', () => {
      if (document.fullscreenElement) document.exitFullscreen();
      else $('player').requestFullscreen();
    });
    $('save').addEventListener('click', saveRecording);
    $('share').addEventListener('click', share);
    $('save-picture').addEventListener('click', savePicture);
    $('save-video').addEventListener('click', saveVideo);
    $('gamepad').addEventListener('change', () => {
      gamepads = $('gamepad').checked;
    });
    $('again').addEventListener('click', () => location.reload());
    $('without').addEventListener('click', () => location.assign(`${game.name}.html`));
    $('paused').addEventListener('click', () => canvas.focus());
    // A click on a control gives the keys back to the game; a key that works it (after F10) leaves
    // them with the controls.
    let pointing = false;
    document.addEventListener('pointerdown', () => (pointing = true), true);
    window.addEventListener('keydown', () => (pointing = false), true);
    for (const c of document.querySelectorAll('#controls button, #controls input')) {
      c.addEventListener('click', () => {
        startSound();
        if (pointing) c.blur();
      });
    }
    document.addEventListener('pointerdown', startSound);
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);
  }

  document.title = game.title;
  touchButtons();
  timeButtons();
  settings();
  controls();
  volume();
  showTouch();
  start();

  return {
    present,
    wait,
    active,
    untilActive,
    sampleRate: () => rate,
    sound,
    gamepad,
    status,
    // A watched run sought to `ms` of its time, as the seek bar does.
    seek: (ms) => {
      Module._arcade_seek(ms);
      wake();
    },
    // For tests and measurements: what the game shows, its time, how loud it is.
    text: () => (ready && !ended ? Module.UTF8ToString(Module._arcade_screen_text()) : ''),
    virtualMs: () => (ready && !ended ? Module._arcade_virtual_ms() : 0),
    audioLevel,
    audioState: () => (audio ? audio.state : 'none'),
    presents: () => counts.pictures,
    counts: () => ({...counts}),
    // Starts a trace of the page's calls to the browser (true), or ends it and returns it (false).
    trace: (on) => {
      const was = trace;
      trace = on ? [] : null;
      if (on && audio) traced('open');
      return was;
    },
    firstPresent: () => firstPresent,
    latencies: () => latencies,
    ended: () => ended,
    readFile: (name) => Module.FS.readFile(name),
    share,
  };
})();
