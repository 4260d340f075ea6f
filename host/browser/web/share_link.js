// Share links in the page, the format the native programs read and write: GAME.html#run=
// VERSION.GAME.DATA, DATA the recording in zlib's format (deflate and its Adler-32) and the CRC-32
// of those bytes (4, most significant first), base64url. Version 1 deflates the script's text,
// version 2 its lines packed as records first (host/share/share_records.h, the same bytes).
'use strict';

const ShareLink = (() => {
  const kVersion = 2;
  const kMark = '#run=';
  // As natively: a longer link is refused unread, and what it unpacks to is bound.
  const kMaxLink = 8 * 1024 * 1024;
  const kMaxScript = 8 * 1024 * 1024;
  const tooBig = () => `it unpacks to more than ${kMaxScript / 1048576} MiB, the most a script ` +
    'may hold';
  const kAlphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

  function toBase64url(bytes) {
    let out = '';
    let i = 0;
    for (; i + 3 <= bytes.length; i += 3) {
      const v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
      out += kAlphabet[v >> 18 & 63] + kAlphabet[v >> 12 & 63] + kAlphabet[v >> 6 & 63] +
          kAlphabet[v & 63];
    }
    const left = bytes.length - i;
    if (left > 0) {
      const v = bytes[i] << 16 | (left === 2 ? bytes[i + 1] << 8 : 0);
      out += kAlphabet[v >> 18 & 63] + kAlphabet[v >> 12 & 63];
      if (left === 2) out += kAlphabet[v >> 6 & 63];
    }
    return out;
  }

  // Strict, as natively: the alphabet only, no padding, the last character's unused bits zero.
  function fromBase64url(text) {
    if (text.length % 4 === 1) return null;
    const out = new Uint8Array(Math.floor(text.length * 3 / 4));
    let bits = 0;
    let count = 0;
    let n = 0;
    for (let i = 0; i < text.length; i++) {
      const v = kAlphabet.indexOf(text[i]);
      if (v < 0) return null;
      bits = bits << 6 | v;
      count += 6;
      if (count >= 8) {
        count -= 8;
        out[n++] = bits >> count & 255;
        bits &= (1 << count) - 1;
      }
    }
    return bits === 0 ? out : null;
  }

  const kCrcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ c >>> 1 : c >>> 1;
    return c >>> 0;
  });
  function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (const b of bytes) c = kCrcTable[(c ^ b) & 255] ^ c >>> 8;
    return (c ^ 0xFFFFFFFF) >>> 0;
  }

  // --- version 2's records, as host/share/share_records.cpp packs them ------------------------
  const kHz = 1193180;
  const kFirstRetrace = 224 * 76;
  const kFrame = 262 * 76;
  const kMaxClocks = 2 ** 40;  // times stay below it, exact in a number
  // The first 84 script key names, in the order the native table numbers them.
  const kKeyNames = [
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J',
    'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T',
    'U', 'V', 'W', 'X', 'Y', 'Z', '0', '1', '2', '3',
    '4', '5', '6', '7', '8', '9', 'F1', 'F2', 'F3', 'F4',
    'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'Up', 'Down', 'Left', 'Right',
    'Ins', 'Del', 'Home', 'End', 'PgUp', 'PgDn', 'CapsLock', 'Esc', 'Enter', 'Space',
    'Backspace', 'Tab', 'LShift', 'RShift', 'Ctrl', 'Alt', 'Period', 'Comma', 'Minus', 'Equals',
    'Slash', 'Semicolon', 'Quote', 'Backquote', 'Backslash', 'LeftBracket', 'RightBracket', 'NumLock', 'ScrollLock', 'KeypadMinus',
    'KeypadPlus', 'KeypadStar', 'Keypad5', 'Pause'];
  const kBigGap = 0xF0, kTime = 0xF1, kWait = 0xF2, kLine = 0xF3, kLastLine = 0xF4;
  const kOtherWay = 0x54, kStick = 0xA8, kButtonDown = 0xA9, kButtonUp = 0xAA;
  const kDamaged = 'its records are damaged';

  const clocksOfMs = (ms) => Math.floor((ms * kHz + 500) / 1000);
  const retraceFrom = (t) => t <= kFirstRetrace ? kFirstRetrace :
    kFirstRetrace + Math.ceil((t - kFirstRetrace) / kFrame) * kFrame;
  // The wait the recorder writes from replay time `from` to retrace `to` (0: none).
  function waitMs(from, to) {
    if (to <= from) return 0;
    const gap = to - from;
    let ms = Math.floor(gap / kHz) * 1000 + Math.floor(gap % kHz * 1000 / kHz);
    while (clocksOfMs(ms + 1) <= gap) ms++;
    while (ms > 0 && clocksOfMs(ms) > gap) ms--;
    return ms;
  }
  const twoDigits = (n) => String(n).padStart(2, '0');
  const timeOfDay = (s) =>
    `${twoDigits(Math.floor(s / 3600))}:${twoDigits(Math.floor(s / 60) % 60)}:${twoDigits(s % 60)}`;
  // A number as the recorder writes it: digits, no leading zero, below `limit`.
  function number(text, limit) {
    if (!/^(0|[1-9][0-9]{0,9})$/.test(text)) return null;
    const v = Number(text);
    return v < limit ? v : null;
  }
  function putVarint(out, v) {
    while (v >= 0x80) {
      out.push(v % 0x80 | 0x80);
      v = Math.floor(v / 0x80);
    }
    out.push(v);
  }
  function newState() {
    return {time: 0, down: new Array(84).fill(false), order: Array.from({length: 84}, (_, i) => i)};
  }
  function take(s, place) {
    const key = s.order[place];
    s.order.splice(place, 1);
    s.order.unshift(key);
    return key;
  }
  // An input line's input byte and what follows it, or null.
  function inputBytes(line, s) {
    const space = line.indexOf(' ');
    if (space < 0) return null;
    const verb = line.slice(0, space);
    const rest = line.slice(space + 1);
    if (verb === 'down' || verb === 'up') {
      const key = kKeyNames.indexOf(rest);
      if (key < 0) return null;
      const toggles = s.down[key] !== (verb === 'down');
      return [s.order.indexOf(key) + (toggles ? 0 : kOtherWay)];
    }
    if (verb === 'button') return rest === 'down' ? [kButtonDown] : rest === 'up' ? [kButtonUp] : null;
    if (verb === 'stick') {
      const gap = rest.indexOf(' ');
      if (gap < 0) return null;
      const x = number(rest.slice(0, gap), 256);
      const y = number(rest.slice(gap + 1), 256);
      return x === null || y === null ? null : [kStick, x, y];
    }
    return null;
  }
  // Applies the input at in[at.i], moving at.i past it; its line, or null.
  function inputLine(bytes, at, s) {
    if (at.i >= bytes.length) return null;
    const b = bytes[at.i++];
    if (b < 2 * kOtherWay) {
      const toggles = b < kOtherWay;
      const key = take(s, b % kOtherWay);
      const down = s.down[key] !== toggles;
      s.down[key] = down;
      return `${down ? 'down' : 'up'} ${kKeyNames[key]}\n`;
    }
    if (b === kButtonDown || b === kButtonUp) return `button ${b === kButtonDown ? 'down' : 'up'}\n`;
    if (b !== kStick || bytes.length - at.i < 2) return null;
    at.i += 2;
    return `stick ${bytes[at.i - 2]} ${bytes[at.i - 1]}\n`;
  }

  // The script's text as records (UTF-8 bytes for lines kept as they are).
  function packRecords(text) {
    const encoder = new TextEncoder();
    const out = [];
    const s = newState();
    let wait = null;
    const putWait = () => {
      if (wait === null) return;
      out.push(kWait);
      putVarint(out, wait);
      s.time += clocksOfMs(wait);
      wait = null;
    };
    const putLine = (line, head = kLine) => {
      putWait();
      out.push(head);
      for (const b of encoder.encode(head === kLine ? `${line}\n` : line)) out.push(b);
    };
    const lines = text.split('\n');
    const last = lines.pop();
    for (const line of lines) {
      if (line.startsWith('wait ') && line.endsWith('ms')) {
        const ms = number(line.slice(5, -2), 2 ** 32);
        putWait();
        if (ms !== null && s.time + clocksOfMs(ms) <= kMaxClocks) {
          wait = ms;
          continue;
        }
      }
      const time = /^time ([01][0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9])$/.exec(line);
      if (time) {
        putWait();
        out.push(kTime);
        putVarint(out, Number(time[1]) * 3600 + Number(time[2]) * 60 + Number(time[3]));
        continue;
      }
      const input = inputBytes(line, s);
      if (!input) {
        putLine(line);
        continue;
      }
      const ms = wait === null ? 0 : wait;
      const retrace = retraceFrom(s.time + clocksOfMs(ms));
      if ((wait !== null && ms === 0) || retrace > kMaxClocks || waitMs(s.time, retrace) !== ms) {
        putLine(line);
        continue;
      }
      const gap = (retrace - retraceFrom(s.time)) / kFrame;
      if (gap < kBigGap) {
        out.push(gap);
      } else {
        out.push(kBigGap);
        putVarint(out, gap - kBigGap);
      }
      out.push(...input);
      s.time += clocksOfMs(ms);
      wait = null;
      inputLine(input, {i: 0}, s);
    }
    putWait();
    if (last !== '') putLine(last, kLastLine);
    return Uint8Array.from(out);
  }

  // {text} of the records, or {error}.
  function unpackRecords(bytes) {
    const decoder = new TextDecoder();
    const parts = [];
    let size = 0;
    const s = newState();
    const at = {i: 0};
    const varint = () => {
      let v = 0;
      for (let scale = 1; scale < 2 ** 35 && at.i < bytes.length; scale *= 0x80) {
        const b = bytes[at.i++];
        v += (b & 0x7F) * scale;
        if (!(b & 0x80)) return v < 2 ** 32 ? v : null;
      }
      return null;
    };
    const put = (text) => {
      parts.push(text);
      size += text.length;
    };
    while (at.i < bytes.length) {
      const head = bytes[at.i++];
      const from = at.i;
      if (head <= kBigGap) {
        let gap = head;
        if (head === kBigGap) {
          const more = varint();
          if (more === null) return {error: kDamaged};
          gap += more;
        }
        const start = retraceFrom(s.time);
        if (gap > Math.floor((kMaxClocks - Math.min(start, kMaxClocks)) / kFrame)) {
          return {error: kDamaged};
        }
        const retrace = start + gap * kFrame;
        const line = inputLine(bytes, at, s);
        if (line === null) return {error: kDamaged};
        const ms = waitMs(s.time, retrace);
        if (ms > 0) {
          put(`wait ${ms}ms\n`);
          s.time += clocksOfMs(ms);
        }
        put(line);
      } else if (head === kTime) {
        const seconds = varint();
        if (seconds === null || seconds >= 86400) return {error: kDamaged};
        put(`time ${timeOfDay(seconds)}\n`);
      } else if (head === kWait) {
        const ms = varint();
        if (ms === null || s.time + clocksOfMs(ms) > kMaxClocks) return {error: kDamaged};
        put(`wait ${ms}ms\n`);
        s.time += clocksOfMs(ms);
      } else if (head === kLine || head === kLastLine) {
        const end = bytes.indexOf(10, from);
        if ((head === kLine) !== (end >= 0)) return {error: kDamaged};
        at.i = head === kLine ? end + 1 : bytes.length;
        // Lines are counted in bytes, as natively.
        parts.push(bytes.subarray(from, at.i));
        size += at.i - from;
      } else {
        return {error: kDamaged};
      }
      if (size > kMaxScript) return {error: tooBig()};
    }
    const encoder = new TextEncoder();
    const all = parts.map((p) => typeof p === 'string' ? encoder.encode(p) : p);
    const joined = new Uint8Array(size);
    let n = 0;
    for (const p of all) joined.set(p, n), n += p.length;
    return {text: decoder.decode(joined)};
  }

  // Deflated, then the CRC-32 of those bytes: deflate's last byte has bits it ignores.
  async function pack(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
    const packed = new Uint8Array(await new Response(stream).arrayBuffer());
    const out = new Uint8Array(packed.length + 4);
    out.set(packed);
    new DataView(out.buffer).setUint32(packed.length, crc32(packed));
    return out;
  }

  // Unpacks in pieces, stopping at `limit` bytes; the stream checks the Adler-32.
  async function unpack(bytes, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'))
                       .getReader();
    const pieces = [];
    let size = 0;
    for (;;) {
      let piece;
      try {
        piece = await reader.read();
      } catch (e) {
        return {error: /unexpected end|incomplete|truncat/i.test(String(e)) ? 'it is cut short' :
          'it was changed or damaged (its data or checksum does not match)'};
      }
      if (piece.done) break;
      size += piece.value.length;
      if (size > limit) {
        reader.cancel();
        return {error: tooBig()};
      }
      pieces.push(piece.value);
    }
    const all = new Uint8Array(size);
    let at = 0;
    for (const p of pieces) all.set(p, at), at += p.length;
    return {bytes: all};
  }

  // The link of `script` for `game`'s page, as the native --share-link writes it.
  async function make(game, script, version = kVersion) {
    const bytes = version === 1 ? new TextEncoder().encode(script) : packRecords(script);
    return `${game}.html${kMark}${version}.${game}.${toBase64url(await pack(bytes))}`;
  }

  // {script} the link carries, or {error} saying why it is refused, in the native words.
  async function read(link, game) {
    const refused = (why) => ({error: why});
    if (link.length > kMaxLink) return refused(`the link is longer than ${kMaxLink / 1048576} MiB; refused`);
    const mark = link.indexOf(kMark);
    if (mark < 0) return refused('not a share link (no #run=)');
    let rest = link.slice(mark + kMark.length);
    const dot = rest.indexOf('.');
    if (dot <= 0) return refused('the link is cut short (no version and game)');
    const version = rest.slice(0, dot);
    if (version !== '1' && version !== '2') {
      return refused(`the link is of version ${version.slice(0, 12)}, which this program (link ` +
                     `version ${kVersion}) does not know`);
    }
    rest = rest.slice(dot + 1);
    const dot2 = rest.indexOf('.');
    if (dot2 < 0) return refused('the link is cut short (no recording)');
    const of = rest.slice(0, dot2);
    if (of !== game) return refused(`the link is a run of ${of.slice(0, 40)}, not of ${game}`);
    const bytes = fromBase64url(rest.slice(dot2 + 1));
    if (!bytes) return refused('the link was changed or cut short (not base64url)');
    if (bytes.length < 4) return refused('the link is cut short (no recording)');
    const packed = bytes.subarray(0, bytes.length - 4);
    if (new DataView(bytes.buffer).getUint32(packed.length) !== crc32(packed)) {
      return refused('the link was changed or cut short (its checksum does not match)');
    }
    // Records are at most a line's head byte a line longer than their text, which is bound.
    const unpacked = await unpack(packed, version === '2' ? 2 * kMaxScript + 1 : kMaxScript);
    const script = unpacked.error ? unpacked :
      version === '2' ? unpackRecords(unpacked.bytes) :
      {text: new TextDecoder().decode(unpacked.bytes)};
    if (script.error) return refused(`the link's recording is refused: ${script.error}`);
    return {script: script.text};
  }

  return {make, read, kMark, packRecords, keyNames: kKeyNames};
})();

if (typeof module !== 'undefined') module.exports = {ShareLink};
