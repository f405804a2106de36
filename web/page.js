// The page: each dropped or picked file goes to the worker, which runs the
// console tool's steps on it; the page shows what the tool would show and
// offers the lyric files, one at a time or all in one zip.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);

  // Lyrics longer than this are shown in part; the download is always whole.
  const kShownLines = 1000;
  const kEmptyLyricNotes = {
    'no-marks': 'The lyric is empty: no text event of this file holds a \\ mark, and the lyric ' +
        'starts only at the first one. The lyric file holds the closing lines alone.',
    'lyric-events': 'The lyric is empty: the words of this file are in lyric events (meta type 05), ' +
        'which VERSLAB does not read; it takes the lyric from text events (meta type 01) alone.',
    'no-words': 'The lyric is empty: the track with the last \\ mark holds no words in its text events.',
  };

  // The worker is started on the first file, from a Blob: a page opened from
  // file:// may not start one from a file of its own.
  let worker = null;
  let nextJob = 1;
  const jobs = new Map();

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
    };
    worker.onerror = (event) => {
      event.preventDefault();
      const error = new Error(`The page's worker stopped: ${event.message || 'no reason given'}`);
      for (const job of jobs.values()) job.reject(error);
      jobs.clear();
      worker.terminate();
      worker = null;
      showFault(error.message);
    };
  }

  function rip(file, onProgress) {
    if (!(file instanceof Blob) || typeof file.name !== 'string') {
      return Promise.reject(new TypeError('verslabRip needs a File'));
    }
    if (!worker) startWorker();
    const id = nextJob++;
    return new Promise((resolve, reject) => {
      jobs.set(id, {resolve, reject, onProgress});
      worker.postMessage({id, file});
    });
  }

  // {lyricName, status, report, lyric, console, emptyLyric}: lyricName is
  // null when the console tool would leave no lyric file.
  window.verslabRip = (file) => rip(file);

  // Display only: the download keeps the bytes as they are.
  const utf8 = new TextDecoder('utf-8', {fatal: true});
  const windows1252 = new TextDecoder('windows-1252');
  function decode(bytes) {
    try {
      return utf8.decode(bytes);
    } catch {
      return windows1252.decode(bytes);
    }
  }
  // Control bytes would move the text about; their pictures show where they are.
  function visible(line) {
    return line.replace(/[\u0000-\u0008\u000a-\u001f\u007f]/g,
        (c) => String.fromCharCode(c === '\u007f' ? 0x2421 : 0x2400 + c.charCodeAt(0)));
  }
  function lyricLines(bytes) {
    const lines = decode(bytes).split('\r\n');
    if (lines[lines.length - 1] === '') lines.pop();
    return lines;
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
  const count = (n, one, many) => `${n.toLocaleString('en')} ${n === 1 ? one : many}`;

  const rows = [];

  function addFiles(files) {
    if (files.length === 0) return;
    $('results').hidden = false;
    const openLyrics = files.length <= 3;
    for (const file of files) {
      const li = element('li', 'file');
      li.dataset.state = 'waiting';
      const head = element('div', 'head');
      head.append(element('span', 'name', file.name), element('span', 'size', count(file.size, 'byte', 'bytes')));
      const progress = element('progress');
      progress.max = Math.max(file.size, 1);
      progress.value = 0;
      progress.setAttribute('aria-label', `Reading ${file.name}`);
      li.append(head, progress);
      $('list').append(li);
      const row = {file, li, progress, result: null, url: null};
      rows.push(row);
      rip(file, (bytes) => { progress.value = bytes; }).then(
          (result) => showResult(row, result, openLyrics),
          (error) => showError(row, error));
    }
    updateSummary();
  }

  function showResult(row, result, openLyric) {
    row.result = result;
    const {li} = row;
    row.progress.remove();
    li.dataset.state = 'done';
    li.dataset.status = String(result.status);

    let outcome;
    if (result.lyricName === null) {
      outcome = element('p', 'outcome warn', 'No lyric file');
    } else if (result.status === 0) {
      outcome = element('p', 'outcome ok', `${result.lyricName}, ${count(result.lyric.length, 'byte', 'bytes')}`);
    } else {
      outcome = element('p', 'outcome failed',
          `Stopped with error ${result.status}: ${result.lyricName} keeps ` +
          `${count(result.lyric.length, 'byte', 'bytes')}, as the console tool leaves it`);
    }
    li.append(outcome);
    li.append(element('pre', 'console', trimmedLines(result.console).join('\n')));
    if (result.report) li.append(element('pre', 'report', result.report.replace(/\r\n$/, '')));
    if (result.emptyLyric) li.append(element('p', 'note', kEmptyLyricNotes[result.emptyLyric]));

    if (result.lyricName !== null) {
      if (result.lyric.length > 0) {
        const lines = lyricLines(result.lyric);
        const details = element('details', 'lyric');
        details.open = openLyric && result.status === 0 && !result.emptyLyric;
        details.append(element('summary', '', `Lyric, ${count(lines.length, 'line', 'lines')}`));
        const text = element('div', 'lines');
        for (const line of lines.slice(0, kShownLines)) text.append(element('div', 'line', visible(line)));
        if (lines.length > kShownLines) {
          text.append(element('div', 'line more', `… ${count(lines.length - kShownLines, 'more line', 'more lines')} in the file`));
        }
        details.append(text);
        li.append(details);
      }
      row.url = URL.createObjectURL(new Blob([result.lyric], {type: 'text/plain'}));
      const link = element('a', 'download', `Download ${result.lyricName}`);
      link.href = row.url;
      link.download = result.lyricName;
      li.append(link);
    }
    updateSummary();
  }

  function showError(row, error) {
    row.progress.remove();
    row.li.dataset.state = 'error';
    row.li.append(element('p', 'outcome failed', error.message));
    updateSummary();
  }

  function updateSummary() {
    const done = rows.filter((r) => r.result);
    const lyricFiles = done.filter((r) => r.result.lyricName !== null);
    const failed = done.filter((r) => r.result.status !== 0).length;
    const waiting = rows.filter((r) => r.li.dataset.state === 'waiting').length;
    const parts = [count(rows.length, 'file', 'files'), count(lyricFiles.length, 'lyric file', 'lyric files')];
    if (failed > 0) parts.push(`${failed.toLocaleString('en')} stopped with an error`);
    if (waiting > 0) parts.push(`${waiting.toLocaleString('en')} to go`);
    $('summary').textContent = parts.join(' · ');
    $('download-all').disabled = waiting > 0 || lyricFiles.length === 0;
  }

  // Names alike, case aside (as on most desktops), get " (2)", " (3)" and so
  // on before the ".txt", so that no entry hides another when unpacked.
  function uniqueNames(names) {
    const taken = new Set();
    return names.map((name) => {
      let unique = name;
      const cut = name.endsWith('.txt') ? name.length - 4 : name.length - 3;
      for (let n = 2; taken.has(unique.toLowerCase()); ++n) {
        unique = `${name.slice(0, cut)} (${n})${name.slice(cut)}`;
      }
      taken.add(unique.toLowerCase());
      return unique;
    });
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

  function downloadAll() {
    const made = rows.filter((r) => r.result && r.result.lyricName !== null);
    const names = uniqueNames(made.map((r) => r.result.lyricName));
    const entries = {};
    made.forEach((r, i) => { entries[names[i]] = r.result.lyric; });
    saveAs(new Blob([fflate.zipSync(entries, {level: 6})], {type: 'application/zip'}), 'lyrics.zip');
  }

  function clear() {
    for (const row of rows) if (row.url) URL.revokeObjectURL(row.url);
    rows.length = 0;
    $('list').replaceChildren();
    $('results').hidden = true;
    $('fault').hidden = true;
  }

  function showFault(message) {
    $('fault').textContent = message;
    $('fault').hidden = false;
  }

  const pick = $('pick');
  $('pick-button').addEventListener('click', () => pick.click());
  pick.addEventListener('change', () => {
    addFiles([...pick.files]);
    pick.value = '';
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

  $('download-all').addEventListener('click', downloadAll);
  $('clear').addEventListener('click', clear);
})();
