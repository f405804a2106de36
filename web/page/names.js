// The names the page saves files under, alone and in the zip: changed only
// where Linux, macOS or Windows would not take them as they are.

// Windows refuses these characters, control characters and these device
// names; Linux takes 255 bytes, macOS 255 UTF-16 units decomposed; Windows
// and macOS see names alike, case aside, as one name, and macOS a composed
// and a decomposed é as one. The characters that turn text about (bidi
// embeddings, overrides and isolates) would make a saved name read as
// another, and lone surrogates have no UTF-8 form.
const kRefused = /[\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069\\/:*?"<>|]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
const kDevice = /^(CON|PRN|AUX|NUL|COM[0-9¹²³]|LPT[0-9¹²³]|CONIN\$|CONOUT\$)$/i;
export const kNameBytes = 255;
const utf8 = new TextEncoder();
const nameSize = (name) => Math.max(utf8.encode(name).length, name.normalize('NFD').length);
const sameNameKey = (name) => name.normalize('NFC').toUpperCase().toLowerCase();
// The tool's lyric names end in "txt" after any three characters; the other
// kinds in their extension.
function splitExtension(name) {
  const extension = /\.(txt|lrc|srt|vtt|ass|json)$/.exec(name);
  const cut = extension ? extension.index : Math.max(0, name.length - 3);
  return [name.slice(0, cut), name.slice(cut)];
}
// The stem cut, whole characters at a time, until stem + tail fits.
function fitted(stem, tail) {
  const points = [...stem];
  while (points.length > 0 && nameSize(points.join('') + tail) > kNameBytes) points.pop();
  return points.join('');
}

// {name, why}: `name` safe to save, `why` the reasons it differs, if it does.
export function safeName(name) {
  const why = [];
  let safe = name.replace(kRefused, '_');
  if (safe !== name) why.push('characters that a system refuses in names, or that turn text about, became _');
  // A blank or a dot is dropped from the end of a name by Windows.
  safe = safe.replace(/[ .]+$/, (end) => {
    why.push('Windows drops blanks and dots at the end of a name');
    return '_'.repeat(end.length);
  });
  // Windows takes "con.txt" and "con .txt" for the device too.
  if (kDevice.test(safe.split('.')[0].replace(/[ .]+$/, ''))) {
    why.push(`Windows keeps the name ${safe.split('.')[0].trim().toUpperCase()} for a device`);
    safe = `_${safe}`;
  }
  if (nameSize(safe) > kNameBytes) {
    const [stem, extension] = splitExtension(safe);
    safe = fitted(stem, extension) + extension;
    why.push(`cut to the ${kNameBytes} bytes that a name may hold`);
  }
  return {name: safe, why};
}

// The entries of one zip: each safe name as it is, or with " (2)", " (3)"
// and so on before its extension where an earlier entry holds the same
// name, so that no entry hides another when unpacked.
export class ZipNames {
  constructor() {
    this.taken = new Set();
  }
  add(name) {
    const [stem, extension] = splitExtension(name);
    let unique = name;
    for (let n = 2; this.taken.has(sameNameKey(unique)); ++n) {
      const suffix = ` (${n})${extension}`;
      unique = fitted(stem, suffix) + suffix;
    }
    this.taken.add(sameNameKey(unique));
    return unique;
  }
}
