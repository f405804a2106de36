// The list of files in the order added. It shows a page of them, and a card
// is made when its row comes onto the page or changes, a frame's share at a
// time: a result costs the same however long the list is.
import {Cards} from './cards.js';
import {$, count, formatNumber} from './dom.js';
import {safeName, ZipNames} from './names.js';
import {makeZip} from './zip.js';

// The page draws for this long in a frame and leaves the rest to the
// browser, so that it answers at any count of files.
const kDrawMsPerFrame = 8;
// Cards on the list at a time: the browser's work for each frame grows
// with the cards on the page, even those out of sight.
export const kPageRows = 500;
const kRowsPerTask = 1000;
// A large lyric is compared with another in slices of this size.
const kSliceBytes = 4 << 20;

export class FileList {
  // `engine`: the worker's client; `links`: what each download link saves;
  // `timedFormat()`: the format of the timed lyrics that the zip holds;
  // `onFormats(timed)`: the first result with a timed lyric, whose formats
  // the page offers.
  constructor(engine, links, timedFormat, onFormats) {
    this.engine = engine;
    this.timedFormat = timedFormat;
    this.onFormats = onFormats;
    this.cards = new Cards({
      links,
      timedSaved: (row, format) => this.timedSaved(row, format),
      encodings: () => engine.encodings,
      reread: (row, encoding) => this.reread(row, encoding),
    });
    this.drawAsked = false;
    this.reset();
  }

  reset() {
    this.rows = [];
    this.firstShown = 0;
    this.toDraw = [];
    this.drawAt = 0;
    this.totals = {files: 0, lyricFiles: 0, timedFiles: 0, failed: 0, noLyricFile: 0, waiting: 0, zipped: 0};
    // The zip's names of one kind: a lyric's ends in "txt", a timed
    // lyric's in its format's extension, so no two kinds ever clash.
    this.zipNames = new Map();
    // Rows by name and size, to find the same file picked again.
    this.byNameAndSize = new Map();
  }

  // Rows are made a thousand at a time, each thousand in a task of its own.
  add(files, from = 0) {
    if (files.length === 0) return;
    $('results').hidden = false;
    const added = this.rows;
    for (const file of files.slice(from, from + kRowsPerTask)) {
      const row = {file, index: this.rows.length, li: null, progress: null, drawn: null, result: null, error: null,
        picked: 1, saved: null, timedSaved: null, format: null, encoding: undefined};
      this.rows.push(row);
      ++this.totals.files;
      ++this.totals.waiting;
      row.job = this.engine.rip(file, (bytes) => {
        if (row.progress) row.progress.value = bytes;
      });
      row.job.promise.then((result) => this.found(row, result, added), (error) => this.failed(row, error, added));
      this.askToDraw(row);
    }
    if (from + kRowsPerTask < files.length) {
      setTimeout(() => {
        if (added === this.rows) this.add(files, from + kRowsPerTask);
      }, 0);
    }
  }

  clear() {
    for (const row of this.rows) {
      row.job.cancelled = true;
      const href = row.li?.querySelector('a.download')?.href;
      if (href?.startsWith('blob:')) URL.revokeObjectURL(href);
    }
    this.reset();
    $('list').replaceChildren();
    $('results').hidden = true;
    this.updateSummary();
  }

  askToDraw(row) {
    this.toDraw.push(row);
    this.askForFrame();
  }

  askForFrame() {
    if (this.drawAsked) return;
    this.drawAsked = true;
    // A hidden page gets no frames: its timers go on, if slowly.
    if (document.hidden) setTimeout(() => this.drawSome(), 0);
    else requestAnimationFrame(() => this.drawSome());
  }

  drawSome() {
    this.drawAsked = false;
    const until = performance.now() + kDrawMsPerFrame;
    while (this.drawAt < this.toDraw.length && performance.now() < until) this.draw(this.toDraw[this.drawAt++]);
    if (this.drawAt === this.toDraw.length) this.toDraw.length = this.drawAt = 0;
    this.updateSummary();
    if (this.toDraw.length > 0) this.askForFrame();
  }

  onPage(row) {
    return this.rows[row.index] === row && row.index >= this.firstShown && row.index < this.firstShown + kPageRows;
  }

  // The row's card as the row now stands, in its place on the page.
  draw(row) {
    if (!this.onPage(row)) return;
    const state = row.result ? `done ${row.picked}` : row.error ? 'error' : 'waiting';
    if (row.drawn === state) return;
    row.progress = null;
    const card = row.result ? this.cards.done(row)
               : row.error ? this.cards.error(row)
               : this.cards.waiting(row, (progress) => { row.progress = progress; });
    if (row.li) row.li.replaceWith(card);
    else $('list').append(card);
    row.li = card;
    row.drawn = state;
  }

  showPage(first) {
    for (const row of this.rows.slice(this.firstShown, this.firstShown + kPageRows)) {
      row.li = row.progress = row.drawn = null;
    }
    this.firstShown = first;
    $('list').replaceChildren();
    this.toDraw = this.rows.slice(first, first + kPageRows);
    this.drawAt = 0;
    this.askForFrame();
  }

  turnPage(by) {
    this.showPage(this.firstShown + by);
    $('results').scrollIntoView();
  }

  async found(row, result, added) {
    if (added !== this.rows) return;
    const key = `${row.file.name}\0${row.file.size}`;
    const alike = this.byNameAndSize.get(key) ?? [];
    // The same file again gives the same card, which is not listed twice.
    for (const other of alike) {
      if (await sameResult(other.result, result)) {
        if (added === this.rows) this.pickedAgain(row, other);
        return;
      }
    }
    if (added !== this.rows) return;
    this.byNameAndSize.set(key, [...alike, row]);
    row.result = result;
    const {totals} = this;
    --totals.waiting;
    if (result.lyricName === null) ++totals.noLyricFile;
    else if (result.status !== 0) ++totals.failed;
    else ++totals.lyricFiles;
    if (result.lyricName !== null) {
      row.saved = this.saved('txt', result.lyricName);
      ++totals.zipped;
    }
    if (result.timed.lrc) {
      row.timedSaved = {};
      // The format a card shows first; the others' names are made when
      // they are first asked for.
      this.timedSaved(row, 'lrc');
      if (++totals.timedFiles === 1) this.onFormats(result.timed);
      ++totals.zipped;
    }
    this.askToDraw(row);
  }

  // The row's file read again with its words in `encoding` (undefined: the
  // one detected): the same lyric file, the timed lyric and the shown
  // lyric made again. The names it is saved by stay; where the read fails,
  // the card keeps what it had and says why.
  reread(row, encoding) {
    const added = this.rows;
    row.job = this.engine.rip(row.file, () => {}, encoding);
    row.job.promise.then((result) => {
      row.result = result;
      row.encoding = encoding;
      row.rereadError = null;
    }, (error) => {
      row.rereadError = error.message;
    }).then(() => {
      if (added !== this.rows) return;
      row.drawn = null;
      this.askToDraw(row);
    });
  }

  // The names the row's timed lyric in `format` is saved by; none where it
  // has none.
  timedSaved(row, format) {
    if (!row.timedSaved || !row.result.timed[format]) return null;
    return row.timedSaved[format] ??= this.saved(format, row.result.timed[format].name);
  }

  // {name, why, zipName}: the name a file of `kind` is saved by, alone and
  // in the zip.
  saved(kind, name) {
    if (!this.zipNames.has(kind)) this.zipNames.set(kind, new ZipNames());
    const safe = safeName(name);
    return {...safe, zipName: this.zipNames.get(kind).add(safe.name)};
  }

  pickedAgain(row, first) {
    --this.totals.waiting;
    --this.totals.files;
    ++first.picked;
    this.rows.splice(row.index, 1);
    for (let i = row.index; i < this.rows.length; ++i) this.rows[i].index = i;
    row.li?.remove();
    // Every row after it moved up by one: the page is drawn again.
    if (row.index < this.firstShown + kPageRows) this.showPage(this.firstShown < this.rows.length ? this.firstShown : 0);
    this.askToDraw(first);
  }

  failed(row, error, added) {
    if (added !== this.rows) return;
    row.error = error;
    --this.totals.waiting;
    ++this.totals.failed;
    this.askToDraw(row);
  }

  updateSummary() {
    const {totals} = this;
    const parts = [count(totals.files, 'file', 'files'), count(totals.lyricFiles, 'lyric file (.txt)', 'lyric files (.txt)'),
      count(totals.timedFiles, 'timed lyric', 'timed lyrics')];
    if (totals.failed > 0) parts.push(`${formatNumber(totals.failed)} stopped with an error`);
    if (totals.noLyricFile > 0) parts.push(`${formatNumber(totals.noLyricFile)} with no lyric file`);
    if (totals.waiting > 0) parts.push(`${formatNumber(totals.waiting)} to go`);
    $('summary').textContent = parts.join(' · ');
    const button = $('download-all');
    if (!button.dataset.busy) button.disabled = totals.waiting > 0 || totals.zipped === 0;
    const {rows, firstShown} = this;
    $('pages').hidden = rows.length <= kPageRows;
    $('page-range').textContent = `Files ${formatNumber(firstShown + 1)}–` +
        `${formatNumber(Math.min(firstShown + kPageRows, rows.length))} of ${formatNumber(rows.length)}`;
    $('previous').disabled = firstShown === 0;
    $('next').disabled = firstShown + kPageRows >= rows.length;
  }

  // Every lyric file the list made and its timed lyric in the page's
  // format, in the order of the list, as one zip.
  zip() {
    const format = this.timedFormat();
    return makeZip(this.rows.flatMap((row) => {
      const {result, saved} = row;
      const timed = this.timedSaved(row, format);
      return [
        ...saved === null ? [] : [{name: saved.zipName, bytes: result.head, blob: result.lyric, size: result.size}],
        ...timed === null ? [] : [{name: timed.zipName, bytes: result.timed[format].head, blob: result.timed[format].blob,
          size: result.timed[format].size}],
      ];
    }));
  }
}

async function sameResult(a, b) {
  for (const key of ['lyricName', 'status', 'report', 'console', 'emptyLyric', 'lines', 'timedSource']) {
    if (a[key] !== b[key]) return false;
  }
  const formats = Object.keys(a.timed);
  if (formats.join() !== Object.keys(b.timed).join()) return false;
  for (const format of formats) {
    if (!await sameFile(a.timed[format], b.timed[format])) return false;
  }
  return sameFile({...a, blob: a.lyric}, {...b, blob: b.lyric});
}

// Two files held as {head, blob, size}, the blob null where the head is the
// whole: a large one is read back a slice at a time.
async function sameFile(a, b) {
  if (a.size !== b.size || !sameBytes(a.head, b.head)) return false;
  if (a.blob === null) return true;
  for (let at = 0; at < a.size; at += kSliceBytes) {
    const [x, y] = await Promise.all([a, b].map((r) => r.blob.slice(at, at + kSliceBytes).arrayBuffer()));
    if (!sameBytes(new Uint8Array(x), new Uint8Array(y))) return false;
  }
  return true;
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}
