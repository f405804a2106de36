// The page: each dropped or picked file goes to the worker, which runs the
// console tool's steps on it; the page shows what the tool would show and
// offers the lyric files, one at a time or all in one zip.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);

  // A lyric shows its first lines; the download is always whole.
  const kShownLines = 1000;
  // The page draws for this long in a frame and leaves the rest to the
  // browser, so that it answers at any count of files.
  const kDrawMsPerFrame = 8;
  // Cards on the list at a time: the browser's work for each frame grows
  // with the cards on the page, even those out of sight.
  const kPageRows = 500;
  const kRowsPerTask = 1000;
  // Files handed to the worker ahead of its answers: enough to keep it busy,
  // few enough that handing them over never holds the page up.
  const kFilesInFlight = 64;
  const kSendMsPerTask = 4;
  // A large lyric is read back from its Blob in slices of this size.
  const kSliceBytes = 4 << 20;
  const kEmptyLyricNotes = {
    'no-marks': 'The lyric is empty: no text event of this file holds a \\ mark, and the lyric ' +
        'starts only at the first one. The lyric file holds the closing lines alone.',
    'lyric-events': 'The lyric is empty: the words of this file are in lyric events (meta type 05), ' +
        'which VERSLAB does not read; it takes the lyric from text events (meta type 01) alone.',
    'no-words': 'The lyric is empty: the track with the last \\ mark holds no words in its text events.',
  };

  const kWordSources = {
    'text-events': 'from its text events',
    'lyric-events': 'from its lyric events',
    'slash-texts': 'from the text events of the track with the most / marks',
  };
  const utf8Text = new TextDecoder();

  // The worker is started on the first file, from a Blob: a page opened from
  // file:// may not start one from a file of its own.
  let worker = null;
  let nextJob = 1;
  const jobs = new Map();
  const toSend = [];
  let sentAt = 0;

  function startWorker() {
    const source = $('verslab-worker').textContent;
    worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
    worker.onmessage = ({data}) => {
      const job = jobs.get(data.id);
      if (!job) return;
      if (data.progress !== undefined && job.onProgress) job.onProgress(data.progress);
      if (data.result) {
        jobs.delete(data.id);
        job.resolve(data.result);
      } else if (data.error !== undefined) {
        jobs.delete(data.id);
        job.reject(new Error(data.error));
      }
      askToSend();
    };
    worker.onerror = (event) => {
      event.preventDefault();
      const error = new Error(`The page's worker stopped: ${event.message || 'no reason given'}`);
      for (const job of [...jobs.values(), ...toSend.splice(sentAt)]) job.reject(error);
      jobs.clear();
      toSend.length = sentAt = 0;
      worker.terminate();
      worker = null;
      showFault(error.message);
    };
  }

  // Handing a picked file over costs the page a fraction of a millisecond
  // (the browser looks the file up), so it is done a few milliseconds at a
  // time, in tasks of its own.
  let sendAsked = false;
  function askToSend() {
    if (sendAsked) return;
    sendAsked = true;
    setTimeout(sendSome, 0);
  }
  function sendSome() {
    sendAsked = false;
    const until = performance.now() + kSendMsPerTask;
    while (sentAt < toSend.length && jobs.size < kFilesInFlight && performance.now() < until) {
      const job = toSend[sentAt++];
      if (job.cancelled) continue;
      jobs.set(job.id, job);
      worker.postMessage({id: job.id, file: job.file});
    }
    if (sentAt === toSend.length) toSend.length = sentAt = 0;
    else if (jobs.size < kFilesInFlight) askToSend();
  }

  // Resolves with what the worker found: the lyric's first bytes as `head`,
  // the whole as a Blob (null when the head is the whole), its size and its
  // count of lines.
  function rip(file, onProgress) {
    if (!(file instanceof Blob) || typeof file.name !== 'string') {
      return {promise: Promise.reject(new TypeError('verslabRip needs a File'))};
    }
    if (!worker) startWorker();
    const job = {id: nextJob++, file, onProgress, cancelled: false};
    job.promise = new Promise((resolve, reject) => Object.assign(job, {resolve, reject}));
    toSend.push(job);
    askToSend();
    return job;
  }

  const wholeLyric = async (result) => result.lyric === null ? result.head
                                                             : new Uint8Array(await result.lyric.arrayBuffer());

  // {lyricName, status, report, lyric, console, emptyLyric, lrc}: lyricName
  // is null when the console tool would leave no lyric file; lrc is the
  // .lrc file's bytes, empty when the file has no words.
  window.verslabRip = async (file) => {
    const result = await rip(file).promise;
    const {lyricName, status, report, console, emptyLyric, lrc} = result;
    return {lyricName, status, report, lyric: await wholeLyric(result), console, emptyLyric, lrc};
  };

  // Display only: the download keeps the bytes as they are. What is shown is
  // the head alone, so the head decides: UTF-8 where it is valid UTF-8,
  // else Windows-1252.
  const windows1252 = new TextDecoder('windows-1252');
  function decode(bytes, whole) {
    try {
      // Streaming: a head may end inside a character.
      return new TextDecoder('utf-8', {fatal: true}).decode(bytes, {stream: !whole});
    } catch {
      return windows1252.decode(bytes);
    }
  }
  // Control bytes would move the text about; their pictures show where they are.
  function visible(line) {
    return line.replace(/[\u0000-\u0008\u000a-\u001f\u007f]/g,
        (c) => String.fromCharCode(c === '\u007f' ? 0x2421 : 0x2400 + c.charCodeAt(0)));
  }
  // A name as the console tool shows it on a terminal: control characters
  // as ^@ to ^_ and ^?, C1 as <80> to <9F>. The characters that turn text
  // about (bidi embeddings, overrides and isolates) show as their numbers
  // too, which a terminal has no need of.
  function shownName(name) {
    return name.replace(/[\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]/g, (c) => {
      const n = c.charCodeAt(0);
      return n < 0x20 || n === 0x7f ? `^${String.fromCharCode(n ^ 0x40)}` : `<${n.toString(16).toUpperCase()}>`;
    });
  }
  function trimmedLines(text) {
    return text.replace(/^(\r\n)+|(\r\n)+$/g, '').split('\r\n');
  }

  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  // A name in its shown form, set apart from the text around it for
  // bidirectional text: no name can reorder what stands beside it.
  const nameElement = (name, className) => element('bdi', className, shownName(name));
  // `text` with each of `names` in it set apart as nameElement does.
  function withNames(parent, text, names) {
    const shown = names.map(shownName).filter((n) => n.length > 0).sort((a, b) => b.length - a.length);
    for (let at = 0; at < text.length;) {
      let next = text.length;
      let found = '';
      for (const name of shown) {
        const i = text.indexOf(name, at);
        if (i !== -1 && i < next) [next, found] = [i, name];
      }
      if (next > at) parent.append(text.slice(at, next));
      if (found) parent.append(element('bdi', '', found));
      at = next + found.length;
    }
    return parent;
  }
  const number = new Intl.NumberFormat('en');
  const count = (n, one, many) => `${number.format(n)} ${n === 1 ? one : many}`;

  // Names that unpack alike everywhere: Windows refuses these characters,
  // control characters and these device names; Linux takes 255 bytes, macOS
  // 255 UTF-16 units decomposed; Windows and macOS see names alike, case
  // aside, as one name, and macOS a composed and a decomposed é as one.
  const kRefused = /[\u0000-\u001f\u007f-\u009f\\/:*?"<>|]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;
  const kDevice = /^(CON|PRN|AUX|NUL|COM[0-9¹²³]|LPT[0-9¹²³]|CONIN\$|CONOUT\$)$/i;
  const kNameBytes = 255;
  const utf8 = new TextEncoder();
  const nameSize = (name) => Math.max(utf8.encode(name).length, name.normalize('NFD').length);
  const sameNameKey = (name) => name.normalize('NFC').toUpperCase().toLowerCase();
  const splitExtension = (name) => {
    const cut = /\.(txt|lrc)$/.test(name) ? name.length - 4 : Math.max(0, name.length - 3);
    return [name.slice(0, cut), name.slice(cut)];
  };
  // As verslab-lrc names it: the extension replaced by .lrc, or .lrc added.
  const lrcName = (name) => `${name.includes('.') ? name.slice(0, name.lastIndexOf('.')) : name}.lrc`;
  // The stem cut, whole characters at a time, until stem + tail fits.
  function fitted(stem, tail) {
    const points = [...stem];
    while (points.length > 0 && nameSize(points.join('') + tail) > kNameBytes) points.pop();
    return points.join('');
  }

  // {name, why}: `name` safe to save, `why` the reasons it differs, if it does.
  function safeName(name) {
    const why = [];
    let safe = name.replace(kRefused, '_');
    if (safe !== name) why.push('characters that a system refuses in names became _');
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

  // The rows in the order added. The list shows a page of them, and a card
  // is made when its row comes onto the page or changes, a frame's share at
  // a time: a result costs the same however long the list is.
  let rows = [];
  let firstShown = 0;
  let toDraw = [];
  let drawAt = 0;
  let drawAsked = false;
  const totals = {files: 0, lyricFiles: 0, failed: 0, noLyricFile: 0, waiting: 0, zipped: 0};
  // Names taken in the zip, by sameNameKey, and rows by name and size, to
  // find the same file picked again.
  let zipNames = new Set();
  let byNameAndSize = new Map();

  // Rows are made a thousand at a time, each thousand in a task of its own.
  function addFiles(files, from = 0) {
    if (files.length === 0) return;
    $('results').hidden = false;
    const added = rows;
    for (const file of files.slice(from, from + kRowsPerTask)) {
      const row = {file, index: rows.length, li: null, progress: null, drawn: null, result: null, error: null, picked: 1,
        saved: null, zipName: null, lrcSaved: null, lrcZipName: null};
      rows.push(row);
      ++totals.files;
      ++totals.waiting;
      row.job = rip(file, (bytes) => {
        if (row.progress) row.progress.value = bytes;
      });
      row.job.promise.then((result) => found(row, result, added), (error) => failed(row, error, added));
      askToDraw(row);
    }
    if (from + kRowsPerTask < files.length) {
      setTimeout(() => {
        if (added === rows) addFiles(files, from + kRowsPerTask);
      }, 0);
    }
  }

  function askToDraw(row) {
    toDraw.push(row);
    askForFrame();
  }

  function askForFrame() {
    if (drawAsked) return;
    drawAsked = true;
    // A hidden page gets no frames: its timers go on, if slowly.
    if (document.hidden) setTimeout(drawSome, 0);
    else requestAnimationFrame(drawSome);
  }

  function drawSome() {
    drawAsked = false;
    const until = performance.now() + kDrawMsPerFrame;
    while (drawAt < toDraw.length && performance.now() < until) draw(toDraw[drawAt++]);
    if (drawAt === toDraw.length) toDraw.length = drawAt = 0;
    updateSummary();
    if (toDraw.length > 0) askForFrame();
  }

  const onPage = (row) => rows[row.index] === row && row.index >= firstShown && row.index < firstShown + kPageRows;

  // The row's card as the row now stands, in its place on the page.
  function draw(row) {
    if (!onPage(row)) return;
    const state = row.result ? `done ${row.picked}` : row.error ? 'error' : 'waiting';
    if (row.drawn === state) return;
    row.progress = null;
    const card = row.result ? resultCard(row) : row.error ? errorCard(row) : waitingCard(row);
    if (row.li) row.li.replaceWith(card);
    else $('list').append(card);
    row.li = card;
    row.drawn = state;
  }

  function showPage(first) {
    for (const row of rows.slice(firstShown, firstShown + kPageRows)) {
      row.li = row.progress = row.drawn = null;
    }
    firstShown = first;
    $('list').replaceChildren();
    toDraw = rows.slice(first, first + kPageRows);
    drawAt = 0;
    askForFrame();
  }

  async function found(row, result, added) {
    if (added !== rows) return;
    const key = `${row.file.name}\0${row.file.size}`;
    const alike = byNameAndSize.get(key) ?? [];
    // The same file again gives the same card, which is not listed twice.
    for (const other of alike) {
      if (await sameResult(other.result, result)) {
        if (added === rows) pickedAgain(row, other);
        return;
      }
    }
    if (added !== rows) return;
    byNameAndSize.set(key, [...alike, row]);
    row.result = result;
    --totals.waiting;
    if (result.lyricName === null) ++totals.noLyricFile;
    else if (result.status !== 0) ++totals.failed;
    else ++totals.lyricFiles;
    if (result.lyricName !== null) {
      row.saved = safeName(result.lyricName);
      row.zipName = zipName(row.saved.name);
      ++totals.zipped;
    }
    if (result.lrc.length > 0) {
      row.lrcSaved = safeName(lrcName(row.file.name));
      row.lrcZipName = zipName(row.lrcSaved.name);
      ++totals.zipped;
    }
    askToDraw(row);
  }

  function pickedAgain(row, first) {
    --totals.waiting;
    --totals.files;
    ++first.picked;
    rows.splice(row.index, 1);
    for (let i = row.index; i < rows.length; ++i) rows[i].index = i;
    row.li?.remove();
    // Every row after it moved up by one: the page is drawn again.
    if (row.index < firstShown + kPageRows) showPage(firstShown < rows.length ? firstShown : 0);
    askToDraw(first);
  }

  function failed(row, error, added) {
    if (added !== rows) return;
    row.error = error;
    --totals.waiting;
    ++totals.failed;
    askToDraw(row);
  }

  async function sameResult(a, b) {
    for (const key of ['lyricName', 'status', 'report', 'console', 'emptyLyric', 'size', 'lines']) {
      if (a[key] !== b[key]) return false;
    }
    if (!sameBytes(a.lrc, b.lrc)) return false;
    if (a.lyric === null) return sameBytes(a.head, b.head);
    for (let at = 0; at < a.size; at += kSliceBytes) {
      const [x, y] = await Promise.all([a, b].map((r) => r.lyric.slice(at, at + kSliceBytes).arrayBuffer()));
      if (!sameBytes(new Uint8Array(x), new Uint8Array(y))) return false;
    }
    return true;
  }
  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  function cardHead(row, state) {
    const {file} = row;
    const li = element('li', 'file');
    li.dataset.state = state;
    const head = element('div', 'head');
    head.append(nameElement(file.name, 'name'), element('span', 'size', count(file.size, 'byte', 'bytes')));
    li.append(head);
    return li;
  }

  function waitingCard(row) {
    const li = cardHead(row, 'waiting');
    row.progress = element('progress');
    row.progress.max = Math.max(row.file.size, 1);
    row.progress.value = 0;
    row.progress.setAttribute('aria-label', `Reading ${shownName(row.file.name)}`);
    li.append(row.progress);
    return li;
  }

  function outcomeLine(row) {
    const {result} = row;
    const bytes = count(result.size, 'byte', 'bytes');
    const p = element('p', 'outcome');
    if (result.lyricName === null) {
      p.classList.add('warn');
      p.append('No lyric file');
    } else if (result.status !== 0) {
      p.classList.add('failed');
      p.append(`Stopped with error ${result.status}: `, nameElement(result.lyricName),
          ` keeps ${bytes}, as the console tool leaves it`);
    } else if (result.emptyLyric) {
      p.classList.add('warn');
      p.append(nameElement(result.lyricName), `, ${bytes}: the lyric is empty`);
    } else {
      p.classList.add('ok');
      p.append(nameElement(result.lyricName), `, ${bytes}`);
    }
    return p;
  }

  function lyricDetails(result) {
    const whole = result.lyric === null;
    const pieces = decode(result.head, whole).split('\r\n');
    // The piece after the last line end: nothing, or a line cut short.
    const last = pieces.pop();
    if (!whole && pieces.length === 0) pieces.push(`${last}…`);
    else if (whole && last !== '') pieces.push(last);
    const shown = pieces.slice(0, kShownLines);
    const details = element('details', 'lyric');
    // What a run made whole is open to read; what it left is there to look at.
    details.open = result.status === 0 && !result.emptyLyric;
    details.append(element('summary', '', `Lyric, ${count(result.lines, 'line', 'lines')}`));
    const text = element('div', 'lines');
    for (const line of shown) text.append(element('div', 'line', visible(line)));
    if (result.lines > shown.length) {
      text.append(element('div', 'line more', `… ${count(result.lines - shown.length, 'more line', 'more lines')} in the file`));
    } else if (!whole) {
      text.append(element('div', 'line more', '… the line goes on in the file'));
    }
    details.append(text);
    return details;
  }

  function resultCard(row) {
    const {result, file} = row;
    const li = cardHead(row, 'done');
    li.dataset.status = String(result.status);
    if (row.picked > 1) li.append(element('p', 'again', `Picked ${number.format(row.picked)} times: the same file, the same lyric each time.`));
    li.append(outcomeLine(row));
    const consoleText = element('pre', 'console');
    li.append(withNames(consoleText, trimmedLines(result.console).map(shownName).join('\n'),
        [file.name, result.lyricName ?? '']));
    if (result.report) li.append(element('pre', 'report', result.report.replace(/\r\n$/, '')));
    if (result.emptyLyric) {
      const found = result.lrc.length > 0 ? ` The .lrc file below has words, ${kWordSources[result.lrcSource]}.` : '';
      li.append(element('p', 'note', kEmptyLyricNotes[result.emptyLyric] + found));
    }

    if (result.lyricName !== null) {
      li.append(...renamedLines(row.saved, row.zipName));
      if (result.size > 0) li.append(lyricDetails(result));
      li.append(downloadLink(row.saved.name, () => result.lyric ?? new Blob([result.head], {type: 'text/plain'})));
    }
    if (result.lrc.length > 0) {
      li.append(...renamedLines(row.lrcSaved, row.lrcZipName));
      li.append(timedDetails(result));
      li.append(downloadLink(row.lrcSaved.name, () => new Blob([result.lrc], {type: 'text/plain'}), 'lrc'));
    }
    return li;
  }

  function renamedLines(saved, zipName) {
    const renamed = [];
    if (saved.why.length > 0) renamed.push(['Saved as ', saved.name, ` (${saved.why.join('; ')})`]);
    if (zipName !== saved.name) renamed.push(['In the zip as ', zipName, ', as another file here has the same name']);
    return renamed.map(([before, name, after]) => {
      const p = element('p', 'renamed');
      p.append(before, nameElement(name), after);
      return p;
    });
  }

  function downloadLink(name, blob, kind = 'lyric') {
    const link = element('a', `download ${kind}`);
    link.append('Download ', nameElement(name));
    // The Blob and its address are made when the link is first pointed at
    // or reached: thousands of them would slow the list down.
    link.href = '#';
    link.download = name;
    links.set(link, blob);
    return link;
  }

  // The .lrc's lines, its words with the time each line is sung.
  function timedDetails(result) {
    const lines = utf8Text.decode(result.lrc).split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    const details = element('details', 'timed');
    // Open where the lyric has no words to show.
    details.open = result.status === 0 && result.emptyLyric !== null;
    details.append(element('summary', '', `Timed lines (.lrc), ${count(lines.length, 'line', 'lines')}`));
    const text = element('div', 'lines');
    for (const line of lines.slice(0, kShownLines)) text.append(element('div', 'line', line));
    if (lines.length > kShownLines) {
      text.append(element('div', 'line more', `… ${count(lines.length - kShownLines, 'more line', 'more lines')} in the file`));
    }
    details.append(text);
    return details;
  }

  function errorCard(row) {
    const li = cardHead(row, 'error');
    li.append(element('p', 'outcome failed', row.error.message));
    return li;
  }

  // The safe name, with " (2)", " (3)" and so on before the ".txt" where
  // an earlier entry holds the same name, so that no entry hides another.
  function zipName(name) {
    const [stem, extension] = splitExtension(name);
    let unique = name;
    for (let n = 2; zipNames.has(sameNameKey(unique)); ++n) {
      const suffix = ` (${n})${extension}`;
      unique = fitted(stem, suffix) + suffix;
    }
    zipNames.add(sameNameKey(unique));
    return unique;
  }

  function updateSummary() {
    const parts = [count(totals.files, 'file', 'files'), count(totals.lyricFiles, 'lyric file', 'lyric files')];
    if (totals.failed > 0) parts.push(`${number.format(totals.failed)} stopped with an error`);
    if (totals.noLyricFile > 0) parts.push(`${number.format(totals.noLyricFile)} with no lyric file`);
    if (totals.waiting > 0) parts.push(`${number.format(totals.waiting)} to go`);
    $('summary').textContent = parts.join(' · ');
    const button = $('download-all');
    if (!button.dataset.busy) button.disabled = totals.waiting > 0 || totals.zipped === 0;
    $('pages').hidden = rows.length <= kPageRows;
    $('page-range').textContent = `Files ${number.format(firstShown + 1)}–` +
        `${number.format(Math.min(firstShown + kPageRows, rows.length))} of ${number.format(rows.length)}`;
    $('previous').disabled = firstShown === 0;
    $('next').disabled = firstShown + kPageRows >= rows.length;
  }

  function saveAs(blob, name) {
    const link = element('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
  }

  const nextTurn = () => new Promise((resume) => setTimeout(resume, 0));

  // The zip is made a piece at a time between the page's other work, and a
  // large lyric read from its Blob a slice at a time.
  async function downloadAll() {
    const button = $('download-all');
    button.dataset.busy = 'yes';
    button.disabled = true;
    button.textContent = 'Making the zip…';
    try {
      const parts = [];
      const made = new Promise((resolve, reject) => {
        const zip = new fflate.Zip((error, data, final) => {
          if (error) reject(error);
          else parts.push(data);
          if (final) resolve(new Blob(parts, {type: 'application/zip'}));
        });
        (async () => {
          let until = performance.now() + kDrawMsPerFrame;
          const entries = rows.flatMap((row) => [
            ...row.zipName === null ? [] : [[row.zipName, row.result.lyric, row.result.head, row.result.size]],
            ...row.lrcZipName === null ? [] : [[row.lrcZipName, null, row.result.lrc, row.result.lrc.length]],
          ]);
          // `blob` holds the bytes where `bytes` holds only their head.
          for (const [name, blob, bytes, size] of entries) {
            const entry = new fflate.ZipDeflate(name, {level: 6});
            // Made on Unix, a plain file that all may read: Info-ZIP would
            // take the names of entries made on MS-DOS for code page 437,
            // whatever their UTF-8 flag says.
            entry.os = 3;
            entry.attrs = 0o100644 * 0x10000;
            zip.add(entry);
            if (blob === null) {
              entry.push(bytes, true);
            } else {
              for (let at = 0; at < size; at += kSliceBytes) {
                const piece = new Uint8Array(await blob.slice(at, at + kSliceBytes).arrayBuffer());
                entry.push(piece, at + piece.length >= size);
              }
            }
            if (performance.now() > until) {
              await nextTurn();
              until = performance.now() + kDrawMsPerFrame;
            }
          }
          zip.end();
        })().catch(reject);
      });
      saveAs(await made, 'lyrics.zip');
    } catch (error) {
      showFault(`The zip could not be made: ${error.message}`);
    } finally {
      delete button.dataset.busy;
      button.textContent = 'Download all (.zip)';
      updateSummary();
    }
  }

  const links = new WeakMap();
  function readyLink(event) {
    const link = event.target.closest?.('a.download');
    if (!link || link.href.startsWith('blob:')) return;
    link.href = URL.createObjectURL(links.get(link)());
  }
  for (const type of ['pointerover', 'focusin', 'click']) $('list').addEventListener(type, readyLink, true);

  function clear() {
    for (const row of rows) {
      row.job.cancelled = true;
      const href = row.li?.querySelector('a.download')?.href;
      if (href?.startsWith('blob:')) URL.revokeObjectURL(href);
    }
    rows = [];
    firstShown = 0;
    toDraw = [];
    drawAt = 0;
    for (const key of Object.keys(totals)) totals[key] = 0;
    zipNames = new Set();
    byNameAndSize = new Map();
    $('list').replaceChildren();
    $('results').hidden = true;
    $('fault').hidden = true;
    updateSummary();
  }

  function showFault(message) {
    $('fault').textContent = message;
    $('fault').hidden = false;
  }

  const pick = $('pick');
  $('pick-button').addEventListener('click', () => pick.click());
  pick.addEventListener('change', () => {
    const files = [...pick.files];
    pick.value = '';
    // The browser has more to do for a pick of thousands when the event
    // comes: the rows wait for a task of their own.
    setTimeout(() => addFiles(files), 0);
  });

  // The whole page takes drops, so that a file that misses the zone is not
  // opened by the browser in place of the page.
  const dropZone = $('drop');
  const carriesFiles = (event) => event.dataTransfer && [...event.dataTransfer.types].includes('Files');
  document.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    dropZone.classList.add('over');
  });
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) dropZone.classList.remove('over');
  });
  document.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    dropZone.classList.remove('over');
    addFiles([...event.dataTransfer.files]);
  });

  const turnPage = (by) => {
    showPage(firstShown + by);
    $('results').scrollIntoView();
  };
  $('previous').addEventListener('click', () => turnPage(-kPageRows));
  $('next').addEventListener('click', () => turnPage(kPageRows));
  $('download-all').addEventListener('click', downloadAll);
  $('clear').addEventListener('click', clear);
})();
