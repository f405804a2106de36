// What the page's tests and benchmark share: Debian's Chromium driven by
// puppeteer-core, a static server on 127.0.0.1, the console tool and
// verslab-lrc run on the same files, and the files themselves, made by the
// project's generator.
import {spawn, spawnSync} from 'node:child_process';
import {copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {basename, dirname, extname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '..', '..');
export const pageDir = process.env.VERSLAB_PAGE_DIR || join(root, 'build-web');
export const nativeTool = process.env.VERSLAB_TEST_TOOL || join(root, 'build', 'verslab');
const makeFiles = process.env.VERSLAB_MAKE_PAGE_FILES || join(root, 'build', 'web', 'make_page_files');
const lrcTool = process.env.VERSLAB_TEST_LRC_TOOL || join(root, 'build', 'verslab-lrc');

// A program the tests run, with the Debian package that has it: missing, it
// stops them at once by name rather than as a failed comparison.
export function requireTool(tool, debianPackage) {
  const found = tool.includes('/') ? existsSync(tool) :
    (process.env.PATH || '').split(':').some((dir) => dir !== '' && existsSync(join(dir, tool)));
  if (!found) throw new Error(`${tool} is missing: the page's tests need it (apt-get install ${debianPackage})`);
}
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
requireTool(chromium, 'chromium');

// Each built file is looked for where it is first needed, so that a script
// that needs only some of them can run without the others.
function need(built) {
  if (!existsSync(built)) throw new Error(`${built} is missing: build the page and the native programs first`);
  return built;
}

export function tempDir(prefix = 'verslab-page-') {
  return mkdtempSync(join(tmpdir(), prefix));
}

export function makePageFiles(...args) {
  const run = spawnSync(need(makeFiles), args, {encoding: 'utf8'});
  if (run.status !== 0) throw new Error(`make_page_files ${args.join(' ')}: ${run.stderr}`);
}

// The timed lyric of `file` in `format` as verslab-lrc writes it, its words
// in `encoding` or in the one detected; empty where it finds no words.
export function nativeTimed(file, format = 'lrc', encoding = undefined) {
  const args = ['--format', format, ...encoding ? ['--encoding', encoding] : [], '-o', '-', file];
  const run = spawnSync(need(lrcTool), args, {maxBuffer: 1 << 30});
  if (run.status === 1 && /: no words: /.test(run.stderr)) return new Uint8Array(0);
  if (run.status !== 0) throw new Error(`verslab-lrc ${args.join(' ')}: ${run.stderr}`);
  return new Uint8Array(run.stdout);
}
export const nativeLrc = (file) => nativeTimed(file, 'lrc');

// The console tool on a copy of `file` (a file, a folder, or null for none)
// in a folder of its own, as a user runs it there: with no terminal, its
// console text goes to standard error.
export async function runNative(file, name = basename(file)) {
  const dir = tempDir('verslab-native-');
  if (file !== null && statSync(file).isDirectory()) mkdirSync(join(dir, name));
  else if (file !== null) copyFileSync(file, join(dir, name));
  const child = spawn(need(nativeTool), [name], {cwd: dir, detached: true, stdio: ['ignore', 'pipe', 'pipe']});
  const out = [];
  const err = [];
  child.stdout.on('data', (d) => out.push(d));
  child.stderr.on('data', (d) => err.push(d));
  const status = await new Promise((done) => child.on('close', done));
  const left = readdirSync(dir).filter((f) => f !== name && statSync(join(dir, f)).isFile());
  const result = {
    status,
    report: Buffer.concat(out).toString('utf8'),
    console: Buffer.concat(err).toString('utf8'),
    lyricName: left.length === 1 ? left[0] : null,
    lyric: left.length === 1 ? new Uint8Array(readFileSync(join(dir, left[0]))) : new Uint8Array(0),
  };
  rmSync(dir, {recursive: true, force: true});
  if (left.length > 1) throw new Error(`the console tool left ${left.join(', ')}`);
  return result;
}

// The console tool run on each file of `dir`, in a copy of it, one run
// after another as a script would: the lyric files it leaves, by name.
export function runNativeOnEach(dir) {
  const copy = tempDir('verslab-native-');
  for (const name of readdirSync(dir)) copyFileSync(join(dir, name), join(copy, name));
  const run = spawnSync('sh', ['-c', 'for f in *.kar; do "$0" "$f" >/dev/null 2>&1; done', need(nativeTool)], {cwd: copy});
  if (run.status !== 0) throw new Error(`the console tool's runs in ${copy}: ${run.stderr}`);
  const lyrics = new Map();
  for (const name of readdirSync(copy)) {
    if (name.endsWith('.txt')) lyrics.set(name, new Uint8Array(readFileSync(join(copy, name))));
  }
  rmSync(copy, {recursive: true, force: true});
  return lyrics;
}

export function launchBrowser(extraArgs = []) {
  const profile = tempDir('verslab-chromium-');
  const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, ...extraArgs,
  ];
  // Chromium refuses to start its sandbox as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args,
    // Picked files whose names go beyond ASCII reach the page only in a
    // UTF-8 locale, which a CI machine may not set.
    env: {...process.env, LC_ALL: 'C.UTF-8'},
    protocolTimeout: 240_000,
  }).then((browser) => {
    profiles.set(browser, profile);
    return browser;
  });
}

const profiles = new Map();

export async function closeBrowser(browser) {
  await browser.close();
  rmSync(profiles.get(browser), {recursive: true, force: true, maxRetries: 5});
  profiles.delete(browser);
}

const kTypes = {'.html': 'text/html; charset=utf-8', '.png': 'image/png'};

// The page's folder over HTTP on a free port of 127.0.0.1; `requests`
// lists every path asked for.
export function startServer(dir = pageDir) {
  need(join(dir, 'index.html'));
  const requests = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    requests.push(path);
    const file = join(dir, path === '/' ? 'index.html' : path);
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[extname(file)] || 'application/octet-stream'});
    response.end(readFileSync(file));
  });
  return new Promise((ready) => server.listen(0, '127.0.0.1', () => ready({
    url: `http://127.0.0.1:${server.address().port}/index.html`,
    requests,
    close: () => new Promise((closed) => server.close(closed)),
  })));
}

export const fileUrl = () => pathToFileURL(need(join(pageDir, 'index.html'))).href;

// A page with every error it and its worker report collected in `errors`.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(`page: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console: ${m.text()}`); });
  page.on('workercreated', (w) => w.on('console', (m) => {
    if (m.type() === 'error') errors.push(`worker console: ${m.text()}`);
  }));
  await page.goto(url, {waitUntil: 'load'});
  return {page, errors};
}

// verslabRip on a File made in the page from `bytes`.
export async function ripBytes(page, name, bytes) {
  const r = await page.evaluate(async (name, base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const r = await window.verslabRip(new File([bytes], name));
    const text = (bytes) => {
      let binary = '';
      for (const b of bytes) binary += String.fromCharCode(b);
      return btoa(binary);
    };
    const timed = Object.fromEntries(Object.entries(r.timed).map(([format, file]) => [format, {...file, bytes: text(file.bytes)}]));
    return {...r, lyric: text(r.lyric), timed, lyricIsBytes: r.lyric instanceof Uint8Array};
  }, name, Buffer.from(bytes).toString('base64'));
  const bytesOf = (base64) => new Uint8Array(Buffer.from(base64, 'base64'));
  const timed = Object.fromEntries(Object.entries(r.timed).map(([format, file]) => [format, {...file, bytes: bytesOf(file.bytes)}]));
  return {...r, lyric: bytesOf(r.lyric), timed};
}

// Downloads of `page` land in `dir`; `next(name)` waits for one to finish.
export async function catchDownloads(page, dir) {
  const session = await page.browser().target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: dir, eventsEnabled: true});
  const finished = new Map();
  const waiting = new Map();
  const guids = new Map();
  session.on('Browser.downloadWillBegin', (e) => guids.set(e.guid, e.suggestedFilename));
  session.on('Browser.downloadProgress', (e) => {
    if (e.state !== 'completed') return;
    const name = guids.get(e.guid);
    finished.set(name, join(dir, name));
    if (waiting.has(name)) waiting.get(name)(join(dir, name));
  });
  return {
    next: (name) => finished.has(name) ? Promise.resolve(finished.get(name))
                                       : new Promise((done) => waiting.set(name, done)),
  };
}

// Clicks `selector` once it has come to rest on screen, as a person would:
// cards that scroll into view for the first time are laid out then and move
// what is below them, so a click aimed before that lands elsewhere.
export async function clickAtRest(page, selector) {
  const handle = await page.$(selector);
  await handle.evaluate((e) => e.scrollIntoView({block: 'center'}));
  const place = () => handle.evaluate((e) => new Promise((done) => requestAnimationFrame(() =>
    requestAnimationFrame(() => done(JSON.stringify(e.getBoundingClientRect()))))));
  let last = await place();
  for (let tries = 0; ; ++tries) {
    const now = await place();
    if (now === last) break;
    if (tries === 200) throw new Error(`${selector} never came to rest`);
    last = now;
  }
  await handle.click();
}

// A file picker of a test's own, with `id`, beside the page's; given
// `paths`, they are picked in it.
export async function addPicker(page, id, paths = [], multiple = false) {
  await page.evaluate((id, multiple) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = multiple;
    input.id = id;
    document.body.append(input);
  }, id, multiple);
  if (paths.length > 0) await (await page.$(`#${id}`)).uploadFile(...paths);
}

// Files picked in the page's own picker, as a user picks them.
export async function pickFiles(page, paths) {
  const input = await page.$('#pick');
  await input.uploadFile(...paths);
}

// Presses `key` and answers the file chooser that it opens with `paths`;
// false when none opens. The chooser is caught from before the key goes down.
export async function chooseByKey(page, key, paths) {
  const session = await page.createCDPSession();
  await session.send('Page.enable');
  await session.send('Page.setInterceptFileChooserDialog', {enabled: true});
  const opened = new Promise((done) => session.once('Page.fileChooserOpened', done));
  await page.keyboard.press(key);
  const chooser = await Promise.race([opened, new Promise((none) => setTimeout(() => none(null), 10_000))]);
  if (chooser) {
    await session.send('DOM.setFileInputFiles', {backendNodeId: chooser.backendNodeId, files: paths});
  }
  await session.detach();
  return chooser !== null && chooser.mode === 'selectMultiple';
}

// Files dropped on the page from outside, as from a file manager.
export async function dropFiles(page, paths) {
  const box = await (await page.$('#drop')).boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  const session = await page.createCDPSession();
  const data = {items: [], files: paths, dragOperationsMask: 1};
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await session.send('Input.dispatchDragEvent', {type, x, y, data});
  }
  await session.detach();
}

// Files made in the page, each of `names` holding `bytes`, dropped on it as
// from a file manager: names that no disk of this machine can hold.
export function dropMadeFiles(page, names, bytes) {
  return page.evaluate((names, base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    for (const name of names) data.items.add(new File([bytes], name));
    document.getElementById('drop').dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
    return [...data.files].map((f) => f.name);
  }, names, Buffer.from(bytes).toString('base64'));
}

// Waits until every row of the list is done; returns what each row shows.
export async function listedResults(page, count, timeout = 120_000) {
  await page.waitForFunction((count) => {
    const rows = document.querySelectorAll('#list > li');
    return rows.length === count && [...rows].every((li) => li.dataset.state !== 'waiting');
  }, {timeout, polling: 100}, count);
  return page.$$eval('#list > li', (rows) => rows.map((li) => ({
    state: li.dataset.state,
    name: li.querySelector('.name').textContent,
    status: li.dataset.status === undefined ? null : Number(li.dataset.status),
    console: li.querySelector('.console')?.textContent ?? null,
    report: li.querySelector('.report')?.textContent ?? '',
    note: li.querySelector('.note')?.textContent ?? '',
    download: li.querySelector('a.download.lyric')?.getAttribute('download') ?? null,
    lines: [...li.querySelectorAll('.lyric .line')].map((line) => line.textContent),
  })));
}

// The console text as a row shows it: without its blank first and last lines.
export function shownConsole(text) {
  return text.replace(/^(\r\n)+|(\r\n)+$/g, '').split('\r\n').join('\n');
}

// Resident memory of each renderer process under `browserPid`, in bytes;
// with `all`, of the browser and every process under it.
export function rendererMemory(browserPid, all = false) {
  const parents = new Map();
  const memory = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const status = readFileSync(`/proc/${entry}/status`, 'utf8');
      const cmdline = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      parents.set(Number(entry), Number(/^PPid:\s+(\d+)/m.exec(status)[1]));
      if (all || cmdline.includes('--type=renderer')) memory.set(Number(entry), Number(/^VmRSS:\s+(\d+)/m.exec(status)[1]) * 1024);
    } catch {
      // gone meanwhile
    }
  }
  const descends = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p)) if (p === browserPid) return true;
    return false;
  };
  return new Map([...memory].filter(([pid]) => descends(pid)));
}

// A 20 ms timer in the page, whose gaps show how long the page's main
// thread was held up; stopBeats gives the times of its ticks, and
// longestGap the longest time between two, from `from` on.
export function startBeats(page) {
  return page.evaluate(() => {
    window.beats = [performance.now()];
    window.beatTimer = setInterval(() => window.beats.push(performance.now()), 20);
  });
}

export function stopBeats(page) {
  return page.evaluate(() => {
    clearInterval(window.beatTimer);
    window.beats.push(performance.now());
    return window.beats;
  });
}

export function longestGap(times, from = times[0]) {
  let longest = 0;
  let last = from;
  for (const time of times.filter((t) => t > from)) {
    longest = Math.max(longest, time - last);
    last = time;
  }
  return longest;
}

export function makeDir(path) {
  mkdirSync(path, {recursive: true});
  return path;
}
