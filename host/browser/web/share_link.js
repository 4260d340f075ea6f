// Share links in the page, the format the native programs read and write: GAME.html#run=
// VERSION.GAME.DATA, DATA the recording in zlib's format (deflate and its Adler-32) and the CRC-32
// of those bytes (4, most significant first), base64url.
'use strict';

const ShareLink = (() => {
  const kVersion = 1;
  const kMark = '#run=';
  // As natively: a longer link is refused unread, and what it unpacks to is bound.
  const kMaxLink = 8 * 1024 * 1024;
  const kMaxScript = 8 * 1024 * 1024;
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

  // Deflated, then the CRC-32 of those bytes: deflate's last byte has bits it ignores.
  async function pack(text) {
    const stream = new Blob([new TextEncoder().encode(text)]).stream()
                       .pipeThrough(new CompressionStream('deflate'));
    const packed = new Uint8Array(await new Response(stream).arrayBuffer());
    const out = new Uint8Array(packed.length + 4);
    out.set(packed);
    new DataView(out.buffer).setUint32(packed.length, crc32(packed));
    return out;
  }

  // Unpacks in pieces, stopping at the bound; the stream checks the Adler-32.
  async function unpack(bytes) {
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
      if (size > kMaxScript) {
        reader.cancel();
        return {error: `it unpacks to more than ${kMaxScript / 1048576} MiB, the most a script ` +
          'may hold'};
      }
      pieces.push(piece.value);
    }
    const all = new Uint8Array(size);
    let at = 0;
    for (const p of pieces) all.set(p, at), at += p.length;
    return {text: new TextDecoder().decode(all)};
  }

  // The link of `script` for `game`'s page, as the native --share-link writes it.
  async function make(game, script) {
    return `${game}.html${kMark}${kVersion}.${game}.${toBase64url(await pack(script))}`;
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
    if (version !== String(kVersion)) {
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
    const unpacked = await unpack(packed);
    if (unpacked.error) return refused(`the link's recording is refused: ${unpacked.error}`);
    return {script: unpacked.text};
  }

  return {make, read, kMark};
})();

if (typeof module !== 'undefined') module.exports = {ShareLink};
