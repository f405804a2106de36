// The page: each dropped or picked file goes to the engine, in the worker;
// the list shows what the console tool would show and the timed lyric, and
// offers their files one at a time or all in one zip.
import {EngineClient} from './engine_client.js';
import {$} from './dom.js';
import {FileList, kPageRows} from './list.js';

function showFault(message) {
  $('fault').textContent = message;
  $('fault').hidden = false;
}

const engine = new EngineClient(() => $('verslab-worker').textContent, showFault);
const links = new WeakMap();
const timedFormat = $('timed-format');
// The engine's formats, offered once a file has a timed lyric.
function offerFormats(timed) {
  if (timedFormat.options.length > 0) return;
  for (const [format, file] of Object.entries(timed)) timedFormat.append(new Option(file.extension, format));
  timedFormat.value = 'lrc';
  timedFormat.disabled = false;
  $('timed-format-label').hidden = false;
}
const list = new FileList(engine, links, () => timedFormat.value, offerFormats);

// The bytes of a file held as a head and, when it is longer, a Blob.
const whole = async (head, blob) => blob === null ? head : new Uint8Array(await blob.arrayBuffer());

// What the engine made of `file`: the console tool's `status`, `console`
// text (names in their display form), `report` and `lyric` bytes with its
// `lyricName` (null when the tool leaves no lyric file), and why a lyric
// came out empty (`emptyLyric`: 'no-marks', 'lyric-events', 'no-words' or
// null); the timed lyric in every format (`timed`: by the format's name,
// 'lrc', 'srt', 'vtt', 'ass' and 'json', each {extension, name, bytes};
// none when the file has no words) and where its words came from
// (`timedSource`: 'text-events', 'lyric-events', 'slash-texts' or null); the
// names as shown (`shownName`, `shownLyricName`) and the lyric's text as
// shown (`shownLyric`, its first lines) with its count of `lines`; the
// `encoding` the words were read in (null without words) and whether it was
// detected (`encodingDetected`); and how much of the file the engine read
// (`bytesRead`), which stops once neither reader can find more.
//
// `options.encoding` names the encoding the words are in, in place of the
// one detected: one of the names a card offers, the engine's own.
window.verslabRip = async (file, options = {}) => {
  const {head, size, ...result} = await engine.rip(file, undefined, options.encoding).promise;
  const timed = {};
  for (const [format, {head: start, blob, size: bytes, ...names}] of Object.entries(result.timed)) {
    timed[format] = {...names, bytes: await whole(start, blob)};
  }
  return {...result, lyric: await whole(head, result.lyric), timed};
};

async function downloadAll() {
  const button = $('download-all');
  button.dataset.busy = 'yes';
  button.disabled = true;
  button.textContent = 'Making the zip…';
  try {
    saveAs(await list.zip(), 'lyrics.zip');
  } catch (error) {
    showFault(`The zip could not be made: ${error.message}`);
  } finally {
    delete button.dataset.busy;
    button.textContent = 'Download all (.zip)';
    list.updateSummary();
  }
}

function saveAs(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

function readyLink(event) {
  const link = event.target.closest?.('a.download');
  if (!link || link.href.startsWith('blob:')) return;
  link.href = URL.createObjectURL(links.get(link)());
}
for (const type of ['pointerover', 'focusin', 'click']) $('list').addEventListener(type, readyLink, true);

const pick = $('pick');
$('pick-button').addEventListener('click', () => pick.click());
pick.addEventListener('change', () => {
  const files = [...pick.files];
  pick.value = '';
  // The browser has more to do for a pick of thousands when the event
  // comes: the rows wait for a task of their own.
  setTimeout(() => list.add(files), 0);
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
  list.add([...event.dataTransfer.files]);
});

$('previous').addEventListener('click', () => list.turnPage(-kPageRows));
$('next').addEventListener('click', () => list.turnPage(kPageRows));
$('download-all').addEventListener('click', downloadAll);
$('clear').addEventListener('click', () => {
  list.clear();
  $('fault').hidden = true;
});
