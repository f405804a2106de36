// A file's card: its name and size, then what the engine made of it: the
// console tool's outcome, messages and lyric file, and the timed lyric.
import {count, element, formatNumber, nameElement, visible, withNames} from './dom.js';
import {safeName} from './names.js';

// A lyric shows its first lines; the download is always whole.
const kShownLines = 1000;

const kEmptyLyricNotes = {
  'no-marks': 'No text event of this file holds a \\ mark, and the lyric starts only at the first one: ' +
      'the lyric file holds the closing lines alone.',
  'lyric-events': 'The words of this file are in lyric events (meta type 05), which the console tool ' +
      'does not read; it takes the lyric from text events (meta type 01) alone.',
  'no-words': 'The track with the last \\ mark holds no words in its text events.',
};
const kWordSources = {
  'text-events': 'from its text events',
  'lyric-events': 'from its lyric events',
  'slash-texts': 'from the text events of the track with the most / marks',
};

const utf8Text = new TextDecoder();

// The .lrc's first lines, from its head: UTF-8, each ended by LF. `whole`:
// the head is the whole file, or else its last line may be cut short.
function lrcLines(result) {
  const {head, blob} = result.timed.lrc;
  const lines = utf8Text.decode(head).split('\n');
  // The piece after the last line end: nothing, or a line cut short.
  const last = lines.pop();
  if (blob === null ? last !== '' : lines.length === 0) lines.push(last);
  return {lines, whole: blob === null};
}

// `links` keeps what each download link saves, made when it is needed;
// `timedSaved(row, format)` gives the names a timed file is saved by;
// `encodings()` the names of the encodings words can be read in, and
// `reread(row, encoding)` reads the row's file again with its words in one.
export class Cards {
  constructor({links, timedSaved, encodings, reread}) {
    Object.assign(this, {links, timedSaved, encodings, reread});
  }

  head(row, state, shownName) {
    const li = element('li', 'file');
    li.dataset.state = state;
    const head = element('div', 'head');
    head.append(nameElement(shownName, 'name'), element('span', 'size', count(row.file.size, 'byte', 'bytes')));
    li.append(head);
    return li;
  }

  // Until the engine has named it, a file shows the name it would be saved by.
  waiting(row, onProgress) {
    const shown = safeName(row.file.name).name;
    const li = this.head(row, 'waiting', shown);
    const progress = element('progress');
    progress.max = Math.max(row.file.size, 1);
    progress.value = 0;
    progress.setAttribute('aria-label', `Reading ${shown}`);
    li.append(progress);
    onProgress(progress);
    return li;
  }

  error(row) {
    const li = this.head(row, 'error', safeName(row.file.name).name);
    li.append(element('p', 'outcome failed', row.error.message));
    return li;
  }

  done(row) {
    const {result} = row;
    const li = this.head(row, 'done', result.shownName);
    li.dataset.status = String(result.status);
    if (row.picked > 1) {
      li.append(element('p', 'again', `Picked ${formatNumber(row.picked)} times: the same file, the same lyric each time.`));
    }
    li.append(outcomeLine(result));
    const consoleText = element('pre', 'console');
    li.append(withNames(consoleText, trimmedLines(result.console).join('\n'), [result.shownName, result.shownLyricName ?? '']));
    if (result.report) li.append(element('pre', 'report', result.report.replace(/\r\n$/, '')));
    if (result.emptyLyric) li.append(element('p', 'note', kEmptyLyricNotes[result.emptyLyric]));

    if (result.lyricName !== null) {
      li.append(...renamedLines(row.saved));
      if (result.size > 0) li.append(lyricDetails(result));
      li.append(this.downloadLink(row.saved.name, () => result.lyric ?? new Blob([result.head], {type: 'text/plain'})));
    }
    if (result.timed.lrc) {
      li.append(this.encodingLine(row), timedSection(result), this.timedDownload(row));
    }
    return li;
  }

  // The encoding the words were read in, and the choice of another, which
  // makes the timed lyric and the shown lyric again. Words all in UTF-8 are
  // read as they are whatever is chosen.
  encodingLine(row) {
    const {result} = row;
    const p = element('p', 'encoding');
    if (result.encoding === 'UTF-8' && !row.encoding) {
      p.append('Words in UTF-8');
      return p;
    }
    const choice = element('select');
    choice.setAttribute('aria-label', 'Encoding of the words');
    choice.append(new Option('the one detected', ''));
    for (const name of this.encodings()) choice.append(new Option(name, name));
    choice.value = row.encoding ?? result.encoding;
    choice.addEventListener('change', () => {
      choice.disabled = true;
      this.reread(row, choice.value || undefined);
    });
    const how = row.encoding ? 'as chosen' : result.encodingDetected ? 'detected' : 'named';
    p.append('Words read as ', choice, ` (${how})`);
    if (row.rereadError) p.append(element('span', 'failed', ` ${row.rereadError}`));
    return p;
  }

  // The timed lyric's download in the format chosen on the card, .lrc
  // until one is.
  timedDownload(row) {
    const {timed} = row.result;
    const box = element('div', 'timed-download');
    const choice = element('select');
    for (const [format, file] of Object.entries(timed)) choice.append(new Option(file.extension, format));
    choice.value = row.format ?? 'lrc';
    const fill = () => {
      const saved = this.timedSaved(row, choice.value);
      const file = timed[choice.value];
      const label = element('label', 'format', 'Format ');
      label.append(choice);
      box.replaceChildren(...renamedLines(saved),
          this.downloadLink(saved.name, () => file.blob ?? new Blob([file.head], {type: 'text/plain'}), 'timed'), ' ', label);
    };
    choice.addEventListener('change', () => {
      row.format = choice.value;
      fill();
      // Put back in the box, it lost the focus.
      choice.focus({preventScroll: true});
    });
    fill();
    return box;
  }

  downloadLink(name, blob, kind = 'lyric') {
    const link = element('a', `download ${kind}`);
    link.append('Download ', nameElement(name));
    // The Blob and its address are made when the link is first pointed at
    // or reached: thousands of them would slow the list down.
    link.href = '#';
    link.download = name;
    this.links.set(link, blob);
    return link;
  }
}

function trimmedLines(text) {
  return text.replace(/^(\r\n)+|(\r\n)+$/g, '').split('\r\n');
}

function outcomeLine(result) {
  const bytes = count(result.size, 'byte', 'bytes');
  const p = element('p', 'outcome');
  if (result.lyricName === null && result.timed.lrc) {
    p.classList.add('warn');
    p.append('No lyric file (.txt), but ', nameElement(result.timed.lrc.shownName), ' has the words');
  } else if (result.lyricName === null) {
    p.classList.add('warn');
    p.append('No lyric file');
  } else if (result.status !== 0) {
    p.classList.add('failed');
    p.append(`Stopped with error ${result.status}: `, nameElement(result.shownLyricName),
        ` keeps ${bytes}, as the console tool leaves it`);
  } else if (result.emptyLyric && result.timed.lrc) {
    p.classList.add('warn');
    p.append(nameElement(result.shownLyricName), `, ${bytes}: no words in it, but `,
        nameElement(result.timed.lrc.shownName), ` has them, ${kWordSources[result.timedSource]}`);
  } else if (result.emptyLyric) {
    p.classList.add('warn');
    p.append(nameElement(result.shownLyricName), `, ${bytes}: the lyric is empty`);
  } else {
    p.classList.add('ok');
    p.append(nameElement(result.shownLyricName), `, ${bytes}`);
  }
  return p;
}

function renamedLines(saved) {
  const renamed = [];
  if (saved.why.length > 0) renamed.push(['Saved as ', saved.name, ` (${saved.why.join('; ')})`]);
  if (saved.zipName !== saved.name) renamed.push(['In the zip as ', saved.zipName, ', as another file here has the same name']);
  return renamed.map(([before, name, after]) => {
    const p = element('p', 'renamed');
    p.append(before, nameElement(name), after);
    return p;
  });
}

function lyricDetails(result) {
  const whole = result.lyric === null;
  const pieces = result.shownLyric.split('\r\n');
  // The piece after the last line end: nothing, or a line cut short.
  const last = pieces.pop();
  if (!whole && pieces.length === 0) pieces.push(`${last}…`);
  else if (whole && last !== '') pieces.push(last);
  const shown = pieces.slice(0, kShownLines);
  const details = element('details', 'lyric');
  // What a run made whole is open to read; what it left is there to look at.
  details.open = result.status === 0 && !result.emptyLyric;
  details.append(element('summary', '', `Lyric (.txt), ${count(result.lines, 'line', 'lines')}`));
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

// The .lrc's lines, its words with the time each line is sung, always in
// sight: they are what most files are dropped here for.
function timedSection(result) {
  const {lines, whole} = lrcLines(result);
  const section = element('section', 'timed');
  section.append(element('h3', '', whole ? `Timed lines (.lrc), ${count(lines.length, 'line', 'lines')}`
                                         : `Timed lines (.lrc), ${count(result.timed.lrc.size, 'byte', 'bytes')}`));
  const text = element('div', 'lines');
  for (const line of lines.slice(0, kShownLines)) text.append(element('div', 'line', line));
  if (lines.length > kShownLines) {
    text.append(element('div', 'line more', `… ${count(lines.length - kShownLines, 'more line', 'more lines')} in the file`));
  } else if (!whole) {
    text.append(element('div', 'line more', '… more lines in the file'));
  }
  section.append(text);
  return section;
}
