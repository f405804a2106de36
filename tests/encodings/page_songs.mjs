// The page's .lrc for each labelled song, for .ci/encodings.sh to hold
// against the native build's bytes: each SONG.kar of SONGS ripped through
// verslabRip in headless Chromium, its .lrc written as KEEP/SONG.lrc.
//
//   node tests/encodings/page_songs.mjs SONGS KEEP
import {mkdirSync, readdirSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

import * as support from '../../web/tests/support.mjs';

const [songs, keep] = process.argv.slice(2);
if (!songs || !keep) throw new Error('usage: page_songs.mjs SONGS KEEP');
mkdirSync(keep, {recursive: true});
const browser = await support.launchBrowser();
let written = 0;
try {
  const {page, errors} = await support.openPage(browser, support.fileUrl());
  for (const name of readdirSync(songs).filter((n) => n.endsWith('.kar')).sort()) {
    const r = await support.ripBytes(page, name, readFileSync(join(songs, name)));
    const lrc = r.timed.lrc ? r.timed.lrc.bytes : new Uint8Array(0);
    writeFileSync(join(keep, name.replace(/\.kar$/, '.lrc')), lrc);
    ++written;
  }
  if (errors.length) throw new Error(errors.join('\n'));
} finally {
  await support.closeBrowser(browser);
}
console.log(`${written} .lrc files from the page`);
