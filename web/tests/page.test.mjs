// The built page in headless Chromium, against the console tool run on the
// same files: lyric bytes, console text, statuses and failure reports, through
// verslabRip and through the page's own picker, drop zone and downloads.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {copyFileSync, readdirSync, readFileSync, rmSync, statSync, truncateSync, unlinkSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {unzipSync} from 'fflate';

import * as page from './support.mjs';

// The zip's names are checked as Info-ZIP unpacks them.
page.requireTool('unzip', 'unzip');

// The formats of the timed lyric as the page offers them, with their
// extensions.
const kFormats = [['lrc', '.lrc'], ['srt', '.srt'], ['vtt', '.vtt'], ['ass', '.ass'], ['json', '.json']];

const kTrailer = '\r\n\r\n\r\n                <<<  This text was ripped with VERSLAB.  >>> \r\n\r\n';
const kMiB = 1024 * 1024;

let work;
let tableDir;
let tableFiles;
const native = new Map();
let server;
let browser;

before(async () => {
  work = page.tempDir();
  tableDir = page.makeDir(join(work, 'table'));
  page.makePageFiles('table', tableDir);
  copyFileSync(join(page.root, 'examples', 'twinkle.kar'), join(tableDir, 'twinkle.kar'));
  tableFiles = readdirSync(tableDir).sort();
  for (const name of tableFiles) native.set(name, await page.runNative(join(tableDir, name)));
  server = await page.startServer();
  browser = await page.launchBrowser();
});

after(async () => {
  if (browser) await page.closeBrowser(browser);
  if (server) await server.close();
  rmSync(work, {recursive: true, force: true});
});

const origins = () => ({file: page.fileUrl(), http: server.url});

function assertRowIsTheTool(row, expected, label) {
  assert.equal(row.state, 'done', label);
  assert.equal(row.status, expected.status, label);
  assert.equal(row.console, page.shownConsole(expected.console), label);
  assert.equal(row.report, expected.report.replace(/\r\n$/, ''), label);
  assert.equal(row.download, expected.lyricName, label);
}

async function downloadZip(p, downloads) {
  await p.click('#download-all');
  return unzipSync(new Uint8Array(readFileSync(await downloads.next('lyrics.zip'))));
}

// The zip's lyric files and its .lrc files apart: a lyric name ends in "txt".
function zipKinds(zip) {
  const kinds = {lyrics: {}, lrcs: {}};
  for (const [name, bytes] of Object.entries(zip)) kinds[name.endsWith('.lrc') ? 'lrcs' : 'lyrics'][name] = bytes;
  return kinds;
}

describe('the page', () => {
  for (const origin of ['file', 'http']) {
    test(`verslabRip gives the console tool's lyric file, text and status for every table file (${origin})`,
        async () => {
          const {page: p, errors} = await page.openPage(browser, origins()[origin]);
          for (const name of tableFiles) {
            const got = await page.ripBytes(p, name, readFileSync(join(tableDir, name)));
            const want = native.get(name);
            assert.ok(got.lyricIsBytes, name);
            assert.deepEqual(
                {lyricName: got.lyricName, status: got.status, report: got.report, console: got.console},
                {lyricName: want.lyricName, status: want.status, report: want.report, console: want.console}, name);
            assert.deepEqual(got.lyric, want.lyric, name);
          }
          assert.deepEqual(errors, []);
          await p.close();
        });
  }

  test('a wrong extension, a cut-short file and empty lyrics end as the tool ends them', async () => {
    const {page: p, errors} = await page.openPage(browser, server.url);
    const rip = (name) => page.ripBytes(p, name, readFileSync(join(tableDir, name)));

    const wrong = await rip('song.mid');
    assert.deepEqual({...wrong, lyric: [...wrong.lyric]}, {
      shownName: 'song.mid', lyricName: null, shownLyricName: null, status: 0, report: '', lyric: [], lyricIsBytes: true,
      emptyLyric: null, lines: 0, shownLyric: '',
      console: '\r\nPlease wait !\r\n\r\n Please use .KAR extension !!!\r\n\r\n',
      timedSource: 'text-events', encoding: 'UTF-8', encodingDetected: false, bytesRead: 88,
      timed: Object.fromEntries(kFormats.map(([format, extension]) => [format,
        {extension, name: `song${extension}`, shownName: `song${extension}`, bytes: page.nativeTimed(join(tableDir, 'song.mid'), format)}])),
    });

    const cut = await rip('cut.kar');
    assert.equal(cut.status, 100);
    assert.equal(cut.report, 'Runtime error 100 at 0001:0002.\r\n');
    assert.equal(cut.console, '\r\nPlease wait !\r\n');
    assert.equal(Buffer.from(cut.lyric).toString('latin1'), 'w'.repeat(256), 'whole blocks only, no trailer');

    // Past the data of its last block the reader finds zeros, and a file cut
    // in half may be walked to its end on them, as the tool does.
    const half = await rip('half.kar');
    assert.equal(half.status, 0);
    assert.ok(Buffer.from(half.lyric).toString('latin1').endsWith(kTrailer));

    for (const [name, reason] of [['no-marks.kar', 'no-marks'], ['lyric-events.kar', 'lyric-events'],
      ['no-tracks.kar', 'no-marks'], ['mark-only.kar', 'no-words'], ['song.kar', null]]) {
      const r = await rip(name);
      assert.equal(r.status, 0, name);
      assert.equal(r.emptyLyric, reason, name);
      if (reason) assert.equal(Buffer.from(r.lyric).toString('latin1'), kTrailer, name);
    }
    assert.deepEqual(errors, []);
    await p.close();
  });

  test('picked files: every row shows the tool\'s status, messages and report; the zip holds its lyric files',
      async () => {
        const {page: p, errors} = await page.openPage(browser, server.url);
        const downloads = await page.catchDownloads(p, page.makeDir(join(work, 'picked')));
        await page.pickFiles(p, tableFiles.map((name) => join(tableDir, name)));
        const rows = await page.listedResults(p, tableFiles.length);
        rows.forEach((row, i) => {
          assert.equal(row.name, tableFiles[i]);
          assertRowIsTheTool(row, native.get(tableFiles[i]), tableFiles[i]);
        });
        const notes = Object.fromEntries(rows.map((r) => [r.name, r.note]));
        assert.match(notes['no-marks.kar'], /^No text event of this file holds a \\ mark/);
        assert.match(notes['lyric-events.kar'], /lyric events \(meta type 05\)/);
        assert.match(notes['mark-only.kar'], /holds no words/);
        assert.equal(notes['song.kar'], '');
        // Shown as UTF-8 where the bytes are valid UTF-8, else as Windows-1252.
        const shown = Object.fromEntries(rows.map((r) => [r.name, r.lines.slice(0, 2)]));
        assert.deepEqual(shown['utf-8.kar'], ['Grüße', '日本語']);
        assert.deepEqual(shown['windows-1252.kar'], ['Café crème', 'naïve “quote”']);
        assert.deepEqual(shown['control-bytes.kar'], ['a␀b␊c␍d␚e', '']);

        const made = tableFiles.filter((name) => native.get(name).lyricName !== null);
        // The table's one clash, case aside: SONG.KAR sorts first, so song.kar's
        // lyric file takes " (2)" in the zip; every other entry keeps its name.
        const names = made.map((name) => (name === 'song.kar' ? 'song (2).txt' : native.get(name).lyricName));
        assert.ok(names.includes('SONG.txt'), names.join());
        const zip = zipKinds(await downloadZip(p, downloads)).lyrics;
        assert.deepEqual(Object.keys(zip).sort(), [...names].sort());
        made.forEach((name, i) => assert.deepEqual(zip[names[i]], native.get(name).lyric, name));
        assert.deepEqual(errors, []);
        await p.close();
      });

  test('dropped files, then two named alike from another folder: the later is "song (2).txt" in the zip',
      async () => {
        const {page: p, errors} = await page.openPage(browser, page.fileUrl());
        const downloads = await page.catchDownloads(p, page.makeDir(join(work, 'dropped')));
        const other = page.makeDir(join(work, 'other'));
        copyFileSync(join(tableDir, 'long.kar'), join(other, 'song.kar'));
        const first = [join(tableDir, 'song.kar'), join(tableDir, 'typical.kar')];
        const want = [native.get('song.kar'), native.get('typical.kar'), await page.runNative(join(other, 'song.kar'))];
        await page.dropFiles(p, first);
        await page.listedResults(p, 2);
        await page.dropFiles(p, [join(other, 'song.kar')]);
        const rows = await page.listedResults(p, 3);
        rows.forEach((row, i) => assertRowIsTheTool(row, want[i], String(i)));

        await page.clickAtRest(p, '#list > li:nth-child(3) a.download');
        assert.deepEqual(new Uint8Array(readFileSync(await downloads.next('song.txt'))), want[2].lyric);
        const zip = zipKinds(await downloadZip(p, downloads)).lyrics;
        assert.deepEqual(Object.keys(zip), ['song.txt', 'typical.txt', 'song (2).txt']);
        assert.deepEqual(zip['song.txt'], want[0].lyric);
        assert.deepEqual(zip['typical.txt'], want[1].lyric);
        assert.deepEqual(zip['song (2).txt'], want[2].lyric);
        assert.deepEqual(errors, []);
        await p.close();
      });

  test('the keyboard alone: Tab to the picker, Enter or Space to choose, Tab to the download, Enter to save', async () => {
    const {page: p, errors} = await page.openPage(browser, page.fileUrl());
    const downloads = await page.catchDownloads(p, page.makeDir(join(work, 'keyboard')));
    // As the window a person types into.
    await p.bringToFront();
    await p.keyboard.press('Tab');
    assert.equal(await p.evaluate(() => document.activeElement.id), 'pick-button');
    assert.ok(await page.chooseByKey(p, 'Enter', [join(tableDir, 'twinkle.kar')]), 'a chooser for many files');
    await page.listedResults(p, 1);
    assert.ok(await page.chooseByKey(p, 'Space', [join(tableDir, 'song.kar')]), 'Space opens it too');
    const rows = await page.listedResults(p, 2);
    assertRowIsTheTool(rows[0], native.get('twinkle.kar'), 'twinkle.kar');
    assertRowIsTheTool(rows[1], native.get('song.kar'), 'song.kar');

    let focused = '';
    for (let i = 0; i < 10 && !focused.startsWith('Download twinkle'); ++i) {
      await p.keyboard.press('Tab');
      focused = await p.evaluate(() => document.activeElement.textContent);
    }
    assert.equal(focused, 'Download twinkle.txt');
    await p.keyboard.press('Enter');
    assert.deepEqual(new Uint8Array(readFileSync(await downloads.next('twinkle.txt'))),
        native.get('twinkle.kar').lyric);
    assert.deepEqual(errors, []);
    await p.close();
  });

  test('a file that cannot be read is met as the tool meets a missing file or a folder', async () => {
    const {page: p, errors} = await page.openPage(browser, server.url);
    const dir = page.makeDir(join(work, 'unreadable'));
    // A second picker, so that a file can change or go before the page reads it.
    await page.addPicker(p, 'later');
    const ripLater = async (name, change) => {
      copyFileSync(join(tableDir, 'song.kar'), join(dir, name));
      await (await p.$('#later')).uploadFile(join(dir, name));
      // The browser takes the file's size when it is first asked for.
      assert.equal(await p.evaluate(() => document.getElementById('later').files[0].size), 88);
      change(join(dir, name));
      return p.evaluate(async () => {
        const r = await window.verslabRip(document.getElementById('later').files[0]);
        return {lyricName: r.lyricName, status: r.status, report: r.report, console: r.console, lyric: r.lyric.length};
      });
    };
    const cantOpen = (name) => ({lyricName: null, status: 0, report: '', lyric: 0,
      console: `\r\nPlease wait !\r\nCan't open file ${name} for read. \r\n`});

    const gone = await page.runNative(null, 'gone.kar');
    assert.deepEqual({...gone, lyric: gone.lyric.length}, cantOpen('gone.kar'));
    assert.deepEqual(await ripLater('gone.kar', unlinkSync), cantOpen('gone.kar'));
    // The browser will not read a file changed since it was picked.
    assert.deepEqual(await ripLater('changed.kar', (path) => writeFileSync(path, 'changed')), cantOpen('changed.kar'));

    // A folder dropped among files.
    const folder = page.makeDir(join(dir, 'folder.kar'));
    const asFolder = await page.runNative(folder);
    assert.deepEqual({...asFolder, lyric: asFolder.lyric.length}, cantOpen('folder.kar'));
    await page.dropFiles(p, [folder, join(tableDir, 'song.kar')]);
    const rows = await page.listedResults(p, 2);
    assertRowIsTheTool(rows[0], asFolder, 'folder.kar');
    assertRowIsTheTool(rows[1], native.get('song.kar'), 'song.kar');
    assert.deepEqual(errors, []);
    await p.close();
  });

  test('50 files at once: 50 rows, and the zip\'s 50 entries are the tool\'s lyric files', async () => {
    const dir = page.makeDir(join(work, 'fifty'));
    page.makePageFiles('many', '50', dir);
    const names = readdirSync(dir).sort();
    assert.equal(names.length, 50);
    const want = new Map();
    for (const name of names) want.set(name, await page.runNative(join(dir, name)));

    const {page: p, errors} = await page.openPage(browser, server.url);
    const downloads = await page.catchDownloads(p, page.makeDir(join(work, 'fifty-out')));
    await page.pickFiles(p, names.map((name) => join(dir, name)));
    const rows = await page.listedResults(p, 50);
    rows.forEach((row, i) => assertRowIsTheTool(row, want.get(names[i]), names[i]));
    assert.match(await p.$eval('#summary', (e) => e.textContent), /^50 files · 50 lyric files \(\.txt\) · 50 timed lyrics$/);
    const zip = zipKinds(await downloadZip(p, downloads)).lyrics;
    assert.equal(Object.keys(zip).length, 50);
    for (const name of names) assert.deepEqual(zip[want.get(name).lyricName], want.get(name).lyric, name);
    assert.deepEqual(errors, []);
    await p.close();
  });

  for (const origin of ['file', 'http']) {
    test(`no request beyond the page's own file (${origin})`, async () => {
      const {page: p, errors} = await page.openPage(browser, 'about:blank');
      const url = origins()[origin];
      const requests = [];
      await p.setRequestInterception(true);
      p.on('request', (request) => {
        requests.push(request.url());
        if (request.url() === url) request.continue();
        else request.abort();
      });
      server.requests.length = 0;
      await p.goto(url, {waitUntil: 'load'});
      const downloads = await page.catchDownloads(p, page.makeDir(join(work, `offline-${origin}`)));
      await page.pickFiles(p, ['twinkle.kar', 'cut.kar', 'song.mid'].map((name) => join(tableDir, name)));
      await page.listedResults(p, 3);
      await downloadZip(p, downloads);
      assert.deepEqual(requests.filter((r) => !/^(data|blob):/.test(r)), [url]);
      assert.deepEqual(server.requests, origin === 'http' ? ['/index.html'] : []);
      assert.deepEqual(errors, []);
      await p.close();
    });
  }

  test('the page\'s policy refuses to send anything anywhere', async () => {
    const {page: p, errors} = await page.openPage(browser, server.url);
    server.requests.length = 0;
    const tried = await p.evaluate(async (base) => {
      const outcomes = {};
      try {
        await fetch(`${base}/fetched`);
        outcomes.fetch = 'sent';
      } catch {
        outcomes.fetch = 'refused';
      }
      outcomes.image = await new Promise((done) => {
        const image = new Image();
        image.onload = () => done('loaded');
        image.onerror = () => done('refused');
        image.src = `${base}/image.png`;
      });
      // Queued either way; the policy stops it on its way out.
      navigator.sendBeacon(`${base}/beacon`, 'x');
      return outcomes;
    }, new URL(server.url).origin);
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(tried, {fetch: 'refused', image: 'refused'});
    assert.deepEqual(server.requests, []);
    assert.ok(errors.length > 0 && errors.every((e) => e.includes('Content Security Policy')), errors.join('\n'));
    await p.close();
  });

  test('at 320 px wide nothing spills over, and the dark scheme is dark', async () => {
    const {page: p, errors} = await page.openPage(browser, page.fileUrl());
    await p.setViewport({width: 320, height: 640});
    await page.pickFiles(p, ['Lied für dich.kar', 'twinkle.kar', 'cut.kar', 'lyric-events.kar', 'multi-block.kar']
        .map((name) => join(tableDir, name)));
    await page.listedResults(p, 5);
    await p.$$eval('details', (all) => all.forEach((d) => { d.open = true; }));
    assert.ok(await p.evaluate(() => document.documentElement.scrollWidth <= 320),
        `${await p.evaluate(() => document.documentElement.scrollWidth)} px wide`);
    const colours = () => p.evaluate(() => [getComputedStyle(document.body).backgroundColor,
      getComputedStyle(document.body).color]);
    await p.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'light'}]);
    const [lightPaper, lightInk] = await colours();
    await p.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
    const [darkPaper, darkInk] = await colours();
    const brightness = (rgb) => rgb.match(/\d+/g).slice(0, 3).reduce((a, b) => a + Number(b), 0);
    assert.ok(brightness(lightPaper) > brightness(lightInk), `${lightPaper} on ${lightInk}`);
    assert.ok(brightness(darkPaper) < brightness(darkInk), `${darkPaper} on ${darkInk}`);
    const out = page.makeDir(join(page.pageDir, 'test-output'));
    await p.screenshot({path: join(out, 'phone-dark.png'), clip: {x: 0, y: 0, width: 320, height: 1100}});
    assert.deepEqual(errors, []);
    await p.close();
  });

  test('a screenshot of the page with a few results', async () => {
    const {page: p, errors} = await page.openPage(browser, server.url);
    // Tall enough for every card: one out of sight is not drawn for the picture.
    await p.setViewport({width: 900, height: 2600});
    await p.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'light'}]);
    await page.pickFiles(p, ['twinkle.kar', 'cut.kar', 'song.mid'].map((name) => join(tableDir, name)));
    await page.listedResults(p, 3);
    await page.pickFiles(p, [join(tableDir, 'lyric-events.kar')]);
    await page.listedResults(p, 4);
    // What it makes, said before anything is dropped.
    assert.match(await p.$eval('header', (e) => e.textContent), /\(\.txt\).*\(\.lrc\)/s);
    const path = join(page.makeDir(join(page.pageDir, 'test-output')), 'page.png');
    await p.screenshot({path, fullPage: true});
    assert.ok(statSync(path).size > 10_000);
    assert.deepEqual(errors, []);
    await p.close();
  });

  test('a 100 MB file with few text events: the page answers throughout and the worker stays under 64 MiB',
      async (t) => {
        const big = join(work, 'sparse-100m.kar');
        page.makePageFiles('sparse', '100000000', big);
        const want = await page.runNative(big);
        assert.equal(want.status, 0);

        // A browser of its own, so that the renderer holds this page alone.
        const own = await page.launchBrowser();
        try {
          const {page: p, errors} = await page.openPage(own, server.url);
          const downloads = await page.catchDownloads(p, page.makeDir(join(work, 'big-out')));
          const browserPid = own.process().pid;
          const before = page.rendererMemory(browserPid);
          await p.evaluate(() => {
            window.beats = [];
            let last = performance.now();
            setInterval(() => {
              const now = performance.now();
              window.beats.push(now - last);
              last = now;
            }, 20);
          });
          await page.pickFiles(p, [big]);
          const progress = new Set();
          const answers = [];
          let peak = 0;
          for (;;) {
            const asked = performance.now();
            const state = await p.evaluate(() => {
              const li = document.querySelector('#list > li');
              return {state: li && li.dataset.state, progress: li?.querySelector('progress')?.value ?? null};
            });
            answers.push(performance.now() - asked);
            for (const [pid, bytes] of page.rendererMemory(browserPid)) {
              peak = Math.max(peak, bytes - (before.get(pid) ?? 0));
            }
            if (state.progress !== null) progress.add(state.progress);
            if (state.state === 'done') break;
            await new Promise((r) => setTimeout(r, 25));
          }
          const beats = await p.evaluate(() => window.beats);
          const longestBeat = Math.max(...beats);
          t.diagnostic(`renderer grew by at most ${(peak / kMiB).toFixed(1)} MiB; longest main-thread gap ` +
              `${longestBeat.toFixed(0)} ms over ${beats.length} beats; slowest answer ` +
              `${Math.max(...answers).toFixed(0)} ms; ${progress.size} progress values`);
          assert.ok(peak < 64 * kMiB, `${peak} bytes`);
          assert.ok(longestBeat < 500, `${longestBeat} ms`);
          assert.ok(progress.size >= 3, `${[...progress]}`);

          const [row] = await page.listedResults(p, 1);
          assertRowIsTheTool(row, want, 'sparse-100m.kar');
          await p.click('#list > li a.download');
          assert.deepEqual(new Uint8Array(readFileSync(await downloads.next('sparse-100m.txt'))), want.lyric);
          assert.deepEqual(errors, []);
        } finally {
          await page.closeBrowser(own);
          rmSync(big, {force: true});
        }
      });
});


describe('the page under load and hostile input', () => {
  // Each result's lyric file as the console tool leaves it, by lyric name.
  const songLyric = () => native.get('song.kar').lyric;

  test('10,000 files picked at once: all finish, the page never stops for 100 ms, the zip holds the tool\'s 10,000 files',
      async (t) => {
        const dir = page.makeDir(join(work, 'ten-thousand'));
        page.makePageFiles('many', '10000', dir);
        const names = readdirSync(dir).sort();
        const want = page.runNativeOnEach(dir);
        assert.equal(want.size, 10_000);

        const {page: p, errors} = await page.openPage(browser, page.fileUrl());
        const downloads = await page.catchDownloads(p, page.makeDir(join(work, 'ten-thousand-out')));
        await page.startBeats(p);
        // The browser's own work on a pick, before the page sees a file, is
        // the browser's: the gaps that count start with the page's.
        await p.evaluate(() => document.getElementById('pick').addEventListener('change', () => {
          window.pageSawFiles = performance.now();
        }, {capture: true, once: true}));
        const started = performance.now();
        await page.pickFiles(p, names.map((name) => join(dir, name)));
        await p.waitForFunction(() => !document.getElementById('download-all').disabled,
            {timeout: 300_000, polling: 200});
        const seconds = (performance.now() - started) / 1000;
        const beats = await page.stopBeats(p);
        const longest = page.longestGap(beats, await p.evaluate(() => window.pageSawFiles));
        t.diagnostic(`10,000 files in ${seconds.toFixed(1)} s; longest gap ${longest.toFixed(0)} ms over ` +
            `${beats.length} beats; before the page saw the files, ${page.longestGap(beats).toFixed(0)} ms`);
        assert.ok(longest < 100, `${longest} ms`);
        assert.equal(await p.$eval('#summary', (e) => e.textContent), '10,000 files · 10,000 lyric files (.txt) · 10,000 timed lyrics');

        // One page of cards at a time, in the order picked.
        const shown = () => p.$$eval('#list > li', (rows) => rows.map((li) => [li.dataset.state, li.querySelector('.name').textContent]));
        assert.deepEqual(await shown(), names.slice(0, 500).map((name) => ['done', name]));
        assert.equal(await p.$eval('#page-range', (e) => e.textContent), 'Files 1–500 of 10,000');
        assert.equal(await p.$eval('#pages', (e) => e.checkVisibility()), true);
        await page.clickAtRest(p, '#next');
        await p.waitForFunction((first) => document.querySelectorAll('#list > li[data-state="done"]').length === 500 &&
            document.querySelector('#list > li .name').textContent === first, {polling: 50}, names[500]);
        assert.deepEqual(await shown(), names.slice(500, 1000).map((name) => ['done', name]));
        assert.equal(await p.$eval('#page-range', (e) => e.textContent), 'Files 501–1,000 of 10,000');

        const zip = zipKinds(await downloadZip(p, downloads)).lyrics;
        assert.deepEqual(Object.keys(zip).sort(), [...want.keys()].sort());
        for (const [name, lyric] of want) assert.deepEqual(zip[name], lyric, name);
        assert.deepEqual(errors, []);
        await p.close();
      });

  test('no name breaks a run: names of 40,000 and 1,000,000 characters, then song.kar exactly', async () => {
    const {page: p, errors} = await page.openPage(browser, server.url);
    const song = readFileSync(join(tableDir, 'song.kar'));
    const want = native.get('song.kar');
    for (const length of [40_000, 1_000_000]) {
      const name = `${'a'.repeat(length - 4)}.kar`;
      const got = await page.ripBytes(p, name, song);
      const lyricName = `${name.slice(0, -3)}txt`;
      assert.equal(got.status, 0, String(length));
      assert.equal(got.lyricName, lyricName, String(length));
      assert.equal(got.console, want.console.replace('song.txt', lyricName), String(length));
      assert.deepEqual(got.lyric, want.lyric, String(length));
    }
    const after = await page.ripBytes(p, 'song.kar', song);
    const {status, report, console, lyricName, lyric} = after;
    assert.deepEqual({status, report, console, lyricName, lyric}, want);
    assert.deepEqual(errors, []);
    await p.close();
  });

  test('a fault in the engine ends its own run, on its card; the next file gets a fresh engine', async () => {
    const {page: p} = await page.openPage(browser, server.url);
    // The worker as built, with an engine that, for fault.kar alone, wrecks
    // its whole memory and then reads outside it: a fault that would poison
    // every later run of the same engine. The engine's own export takes its
    // place on the first call, so the wrapper puts itself back each time.
    await p.evaluate(() => {
      document.getElementById('verslab-worker').textContent += `
        const faultOn = (engine) => {
          const run = engine._VerslabRip;
          engine._VerslabRip = (name, nameSize, size) => {
            if (engine.UTF8ToString(name, nameSize) === 'fault.kar') {
              engine.HEAPU8.fill(0xA5);
              return run(engine.HEAPU8.length + 4096, nameSize, size);
            }
            try {
              return run(name, nameSize, size);
            } finally {
              faultOn(engine);
            }
          };
          return engine;
        };
        createVerslabEngine = ((make) => async () => faultOn(await make()))(createVerslabEngine);`;
    });
    const song = readFileSync(join(tableDir, 'song.kar'));
    await page.dropMadeFiles(p, ['fault.kar', 'song.kar', 'fault.kar', 'twinkle.kar'], song);
    const rows = await page.listedResults(p, 4);
    for (const i of [0, 2]) {
      assert.equal(rows[i].state, 'error');
      assert.match(await p.$eval(`#list > li:nth-child(${i + 1}) .outcome`, (e) => e.textContent),
          /^VERSLAB's engine failed on this file \(.*memory access out of bounds.*\); the next file starts with a fresh one$/);
    }
    // twinkle.kar here holds song.kar's bytes.
    for (const [i, lyricName] of [[1, 'song.txt'], [3, 'twinkle.txt']]) {
      assert.equal(rows[i].state, 'done');
      assert.equal(rows[i].console, page.shownConsole(native.get('song.kar').console.replace('song.txt', lyricName)));
    }
    const lyric = await p.evaluate(async () => {
      const r = await window.verslabRip(new File([new Uint8Array(0)], 'fault.kar')).catch((e) => e.message);
      return typeof r === 'string' ? r : 'no fault';
    });
    assert.match(lyric, /^VERSLAB's engine failed on this file/);
    const after = await page.ripBytes(p, 'song.kar', song);
    assert.deepEqual(after.lyric, songLyric());
    assert.equal(await p.$eval('#summary', (e) => e.textContent), '4 files · 2 lyric files (.txt) · 2 timed lyrics · 2 stopped with an error');
    await p.close();
  });

  // Lyric names and the zip entries that stand for them: changed only where
  // Linux, macOS or Windows would not unpack them as they are.
  const kZipNames = [
    ['..\\..\\evil.kar', '.._.._evil.txt'],
    ['C:\\Windows\\Temp\\abs.kar', 'C__Windows_Temp_abs.txt'],
    ['a/b.kar', 'a_b.txt'],
    ['CON.kar', '_CON.txt'],
    ['nul.kar', '_nul.txt'],
    ['Com1.tar.kar', '_Com1.tar.txt'],
    ['LPT9 .kar', '_LPT9 .txt'],
    ['COM¹.kar', '_COM¹.txt'],
    ['console.kar', 'console.txt'],
    ['a:b.kar', 'a_b (2).txt'],
    ['q?.kar', 'q_.txt'],
    ['star*.kar', 'star_.txt'],
    ['pipe|.kar', 'pipe_.txt'],
    ['lt<gt>.kar', 'lt_gt_.txt'],
    ['quote".kar', 'quote_.txt'],
    // A blank before the extension is no trailing blank anywhere.
    ['trail .kar', 'trail .txt'],
    ['ctl\u0001\u001b.kar', 'ctl__.txt'],
    ['c1\u0085.kar', 'c1_.txt'],
    ['caf\u00e9.kar', 'caf\u00e9.txt'],
    ['cafe\u0301.kar', 'cafe\u0301 (2).txt'],
    ['Song.kar', 'Song.txt'],
    ['SONG.kar', 'SONG (2).txt'],
    ['\u03c3.kar', '\u03c3.txt'],
    ['\u03c2.kar', '\u03c2 (2).txt'],
    [`${'x'.repeat(300)}.kar`, `${'x'.repeat(251)}.txt`],
    [`${'\u00e9'.repeat(200)}.kar`, `${'\u00e9'.repeat(125)}.txt`],
    ['plain name.kar', 'plain name.txt'],
  ];

  test('zip entries unpack with Info-ZIP as the table says: no path, device, refused character or clash', async () => {
    const {page: p, errors} = await page.openPage(browser, server.url);
    const out = page.makeDir(join(work, 'zip-names'));
    const downloads = await page.catchDownloads(p, out);
    const names = kZipNames.map(([name]) => name);
    assert.deepEqual(await page.dropMadeFiles(p, names, readFileSync(join(tableDir, 'song.kar'))), names);
    const rows = await page.listedResults(p, names.length);
    await p.click('#download-all');
    const unpacked = page.makeDir(join(out, 'unpacked'));
    const unzip = spawnSync('unzip', ['-qq', await downloads.next('lyrics.zip'), '-d', unpacked],
        {encoding: 'utf8', env: {...process.env, LC_ALL: 'C.UTF-8'}});
    assert.equal(unzip.status, 0, unzip.stderr);
    // The .lrc files take the same names, with .lrc for .txt.
    const lrcEntry = (entry) => entry.replace(/\.txt$/, '.lrc');
    assert.deepEqual(readdirSync(unpacked, {recursive: true}).sort(),
        kZipNames.flatMap(([, entry]) => [entry, lrcEntry(entry)]).sort());
    const songLrc = page.nativeLrc(join(tableDir, 'song.kar'));
    for (const [, entry] of kZipNames) {
      assert.deepEqual(new Uint8Array(readFileSync(join(unpacked, entry))), songLyric(), entry);
      assert.deepEqual(new Uint8Array(readFileSync(join(unpacked, lrcEntry(entry)))), songLrc, lrcEntry(entry));
    }

    // Each card names what changed and why; the single download takes the
    // safe name, without the zip's " (2)".
    const cards = await p.$$eval('#list > li', (all) => all.map((li) => ({
      renamed: [...li.querySelectorAll('.renamed')].map((e) => e.textContent),
      download: li.querySelector('a.download.lyric').getAttribute('download'),
    })));
    kZipNames.forEach(([name, entry], i) => {
      const lyricName = `${name.slice(0, -3)}txt`;
      const {renamed, download} = cards[i];
      assert.equal(rows[i].state, 'done', name);
      if (entry === lyricName) assert.deepEqual(renamed, [], name);
      else assert.ok(renamed.some((line) => line.includes(entry)), `${name}: ${renamed}`);
      assert.equal(download, entry.replace(/ \(2\)(\.?txt)$/, '$1'), name);
    });
    assert.match(cards[3].renamed[0], /^Saved as _CON\.txt \(Windows keeps the name CON for a device\)$/);
    assert.match(cards[21].renamed[0], /^In the zip as SONG \(2\)\.txt, as another file here has the same name$/);
    assert.deepEqual(errors, []);
    await p.close();
  });

  test('names show in the console tool\'s visible form, each set apart for bidirectional text', async () => {
    const {page: p, errors} = await page.openPage(browser, server.url);
    const names = ['evil\u202Etxt.kar', 'ctl\u0001\u001b\u007f.kar', 'c1\u0085\u009f.kar', '\u05e9\u05d9\u05e8.kar', 'gone\u2067.mid'];
    await page.dropMadeFiles(p, names, readFileSync(join(tableDir, 'song.kar')));
    await page.listedResults(p, names.length);
    const cards = await p.$$eval('#list > li', (all) => all.map((li) => ({
      name: [li.querySelector('.name').tagName, li.querySelector('.name').textContent],
      // Every piece of text that holds a name, and whether a <bdi> holds it.
      held: [...li.querySelectorAll('.outcome, .console, a.download')].map((e) =>
        [...e.querySelectorAll('bdi')].map((b) => b.textContent)),
      text: li.innerText,
    })));
    const shown = ['evil<202E>txt.kar', 'ctl^A^[^?.kar', 'c1<85><9F>.kar', '\u05e9\u05d9\u05e8.kar', 'gone<2067>.mid'];
    cards.forEach((card, i) => {
      assert.deepEqual(card.name, ['BDI', shown[i]]);
      assert.doesNotMatch(card.text, /[\u0000-\u0009\u000b-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]/, shown[i]);
    });
    const lyricName = (i) => `${shown[i].slice(0, -3)}txt`;
    // The download takes the safe name, in which a character that turns
    // text about is _ as refused ones are: saved, it would show as another.
    const saved = ['evil_txt.txt', 'ctl___.txt', 'c1__.txt', lyricName(3)];
    const lrc = (name) => name.replace(/txt$/, 'lrc');
    for (const i of [0, 1, 2, 3]) {
      assert.deepEqual(cards[i].held, [[lyricName(i)], [lyricName(i)], [saved[i]], [lrc(saved[i])]], shown[i]);
    }
    // The wrong extension's card: no lyric file, the .lrc alone.
    assert.deepEqual(cards[4].held, [['gone<2067>.lrc'], [], ['gone_.lrc']]);
    assert.deepEqual(errors, []);
    await p.close();
  });
});

describe('what a user expects of the list', () => {
  test('the summary counts each kind of file; an empty lyric\'s heading is amber and names the .lrc that has its words; ' +
      'whole lyrics open at any count', 
      async () => {
        const {page: p, errors} = await page.openPage(browser, server.url);
        const picked = ['song.kar', 'cut.kar', 'empty.kar', 'no-marks.kar', 'song.mid'];
        await page.pickFiles(p, picked.map((name) => join(tableDir, name)));
        await page.listedResults(p, picked.length);
        await page.pickFiles(p, [join(tableDir, 'twinkle.kar')]);
        await page.listedResults(p, picked.length + 1);
        // empty.kar and cut.kar stop with 100, leaving 0 and 256 bytes;
        // empty.kar alone has no timed words.
        assert.equal(await p.$eval('#summary', (e) => e.textContent),
            '6 files · 3 lyric files (.txt) · 5 timed lyrics · 2 stopped with an error · 1 with no lyric file');
        // One page of files: no pager.
        assert.equal(await p.$eval('#pages', (e) => e.checkVisibility()), false);
        const cards = await p.$$eval('#list > li', (all) => all.map((li) => ({
          outcome: li.querySelector('.outcome').className,
          heading: li.querySelector('.outcome').textContent,
          open: li.querySelector('details.lyric')?.open ?? null,
        })));
        assert.deepEqual(cards, [
          {outcome: 'outcome ok', heading: `song.txt, ${native.get('song.kar').lyric.length} bytes`, open: true},
          {outcome: 'outcome failed', heading: 'Stopped with error 100: cut.txt keeps 256 bytes, as the console tool leaves it', open: false},
          {outcome: 'outcome failed', heading: 'Stopped with error 100: empty.txt keeps 0 bytes, as the console tool leaves it', open: null},
          {outcome: 'outcome warn', open: false, heading: `no-marks.txt, ${kTrailer.length} bytes: no words in it, ` +
              'but no-marks.lrc has them, from the text events of the track with the most / marks'},
          {outcome: 'outcome warn', heading: 'No lyric file (.txt), but song.lrc has the words', open: null},
          {outcome: 'outcome ok', heading: `twinkle.txt, ${native.get('twinkle.kar').lyric.length} bytes`, open: true},
        ]);
        assert.deepEqual(errors, []);
        await p.close();
      });

  test('the same file picked again adds no card; the first says it was picked twice', async () => {
    const {page: p, errors} = await page.openPage(browser, page.fileUrl());
    const downloads = await page.catchDownloads(p, page.makeDir(join(work, 'again')));
    await page.pickFiles(p, ['song.kar', 'typical.kar'].map((name) => join(tableDir, name)));
    await page.listedResults(p, 2);
    await page.pickFiles(p, [join(tableDir, 'song.kar')]);
    await p.waitForFunction(() => document.querySelector('#list > li .again') !== null);
    const rows = await page.listedResults(p, 2);
    assert.deepEqual(rows.map((r) => r.name), ['song.kar', 'typical.kar']);
    assert.equal(await p.$eval('#list > li .again', (e) => e.textContent),
        'Picked 2 times: the same file, the same lyric each time.');
    assert.equal(await p.$eval('#summary', (e) => e.textContent), '2 files · 2 lyric files (.txt) · 2 timed lyrics');
    assert.deepEqual(Object.keys(await downloadZip(p, downloads)), ['song.txt', 'song.lrc', 'typical.txt', 'typical.lrc']);
    assert.deepEqual(errors, []);
    await p.close();
  });

  test('a lyric of 87 MB: its first 1,000 lines shown, all counted, the download whole, the renderer under 64 MiB more',
      async (t) => {
        const big = join(work, 'long-lyric.kar');
        page.makePageFiles('long-lyric', '1460', big);
        const want = await page.runNative(big);
        assert.ok(want.lyric.length > 80e6, String(want.lyric.length));
        const lines = Buffer.from(want.lyric).toString('latin1').split('\r\n').length - 1;

        const own = await page.launchBrowser();
        try {
          const {page: p, errors} = await page.openPage(own, server.url);
          const downloads = await page.catchDownloads(p, page.makeDir(join(work, 'long-lyric-out')));
          const browserPid = own.process().pid;
          const before = page.rendererMemory(browserPid);
          await page.pickFiles(p, [big]);
          let peak = 0;
          while (!await p.evaluate(() => document.querySelector('#list > li')?.dataset.state === 'done')) {
            for (const [pid, bytes] of page.rendererMemory(browserPid)) peak = Math.max(peak, bytes - (before.get(pid) ?? 0));
            await new Promise((r) => setTimeout(r, 25));
          }
          t.diagnostic(`${want.lyric.length} bytes, ${lines} lines; the renderer grew by at most ${(peak / kMiB).toFixed(1)} MiB`);
          assert.ok(peak < 64 * kMiB, `${peak} bytes`);
          const [row] = await page.listedResults(p, 1);
          assertRowIsTheTool(row, want, 'long-lyric.kar');
          assert.equal(await p.$eval('#list > li summary', (e) => e.textContent),
              `Lyric (.txt), ${lines.toLocaleString('en')} lines`);
          assert.equal(row.lines.length, 1001);
          assert.equal(row.lines[0], `Line 1 of a long lyric, ${'.'.repeat(46)}`);
          assert.equal(row.lines[499], `Line 500 of a long lyric, ${'.'.repeat(44)}`);
          assert.deepEqual(new Set(row.lines.slice(500, 1000)), new Set(['']));
          assert.equal(row.lines[1000], `… ${(lines - 1000).toLocaleString('en')} more lines in the file`);
          await p.click('#list > li a.download');
          assert.deepEqual(new Uint8Array(readFileSync(await downloads.next('long-lyric.txt'))), want.lyric);
          assert.deepEqual(errors, []);
        } finally {
          await page.closeBrowser(own);
          rmSync(big, {force: true});
        }
      });
});

describe('the timed lyric', () => {
  test('2,500,000 syllables: every format as verslab-lrc writes it, its texts (124 MB of JSON) never whole in the engine',
      async (t) => {
        const big = join(work, 'syllables.kar');
        page.makePageFiles('syllables', '2500000', big);
        const own = await page.launchBrowser();
        try {
          const {page: p, errors} = await page.openPage(own, server.url);
          const browserPid = own.process().pid;
          const before = page.rendererMemory(browserPid);
          await page.pickFiles(p, [big]);
          let peak = 0;
          while (!await p.evaluate(() => document.querySelector('#list > li')?.dataset.state === 'done')) {
            for (const [pid, bytes] of page.rendererMemory(browserPid)) peak = Math.max(peak, bytes - (before.get(pid) ?? 0));
            await new Promise((r) => setTimeout(r, 25));
          }
          t.diagnostic(`the renderer grew by at most ${(peak / kMiB).toFixed(1)} MiB`);
          // About 160 MiB as made, the engine's words and its Blobs on their
          // way out; over 450 MiB with each text whole in the engine.
          assert.ok(peak < 256 * kMiB, `${peak} bytes`);

          await page.addPicker(p, 'big', [big]);
          const got = await p.evaluate(async () => {
            const r = await window.verslabRip(document.getElementById('big').files[0]);
            const digests = {};
            for (const [format, file] of Object.entries(r.timed)) {
              const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', file.bytes));
              digests[format] = [file.bytes.length, [...digest].map((b) => b.toString(16).padStart(2, '0')).join('')];
            }
            return digests;
          });
          for (const [format] of kFormats) {
            const want = page.nativeTimed(big, format);
            assert.deepEqual(got[format], [want.length, createHash('sha256').update(want).digest('hex')], format);
          }
          assert.equal(got.json[0], 124_270_414);
          assert.deepEqual(errors, []);
        } finally {
          await page.closeBrowser(own);
          rmSync(big, {force: true});
        }
      });

  test('verslabRip\'s timed lyric is the timed-lyric engine\'s in every format for every table file; cards show the timed lines; ' +
      'the zip holds both kinds',
      async () => {
        const {page: p, errors} = await page.openPage(browser, server.url);
        const downloads = await page.catchDownloads(p, page.makeDir(join(work, 'timed')));
        const lrcs = new Map(tableFiles.map((name) => [name, page.nativeLrc(join(tableDir, name))]));
        for (const name of tableFiles) {
          const got = await p.evaluate(async (name, base64) => {
            const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
            const r = await window.verslabRip(new File([bytes], name));
            return Object.entries(r.timed).map(([format, file]) => [format, file.bytes instanceof Uint8Array, [...file.bytes]]);
          }, name, readFileSync(join(tableDir, name)).toString('base64'));
          // Every format or none, as the file has words or not.
          const want = lrcs.get(name).length === 0 ? [] : kFormats.map(([format]) => [format, true,
            [...page.nativeTimed(join(tableDir, name), format)]]);
          assert.deepEqual(got, want, name);
        }
        const twinkle = Buffer.from(lrcs.get('twinkle.kar')).toString('utf8');
        assert.match(twinkle, /^\[\d\d:\d\d\.\d\d\]Twinkle, twinkle, little star,$/m);
        assert.deepEqual(lrcs.get('empty.kar'), new Uint8Array(0));

        const picked = ['twinkle.kar', 'lyric-events.kar', 'empty.kar', 'song.mid'];
        await page.pickFiles(p, picked.map((name) => join(tableDir, name)));
        await page.listedResults(p, picked.length);
        const cards = await p.$$eval('#list > li', (all) => all.map((li) => ({
          timed: [...li.querySelectorAll('.timed .line')].map((e) => e.textContent),
          // In sight as the card is laid out, with nothing to open first.
          seen: [...li.querySelectorAll('.timed .line')].every((e) => e.checkVisibility() && e.getClientRects().length > 0),
          outcome: li.querySelector('.outcome').textContent,
          note: li.querySelector('.note')?.textContent ?? '',
          downloads: [...li.querySelectorAll('a.download')].map((a) => a.getAttribute('download')),
        })));
        const lines = (name) => Buffer.from(lrcs.get(name)).toString('utf8').split('\n').slice(0, -1);
        assert.deepEqual(cards[0], {timed: lines('twinkle.kar'), seen: true, note: '', downloads: ['twinkle.txt', 'twinkle.lrc'],
          outcome: `twinkle.txt, ${native.get('twinkle.kar').lyric.length} bytes`});
        assert.deepEqual(cards[1].timed, lines('lyric-events.kar'));
        assert.equal(cards[1].seen, true);
        assert.equal(cards[1].outcome, `lyric-events.txt, ${kTrailer.length} bytes: no words in it, but lyric-events.lrc has them, ` +
            'from its lyric events');
        assert.match(cards[1].note, /^The words of this file are in lyric events \(meta type 05\)/);
        assert.deepEqual(cards[2], {timed: [], seen: true, note: '', downloads: ['empty.txt'],
          outcome: 'Stopped with error 100: empty.txt keeps 0 bytes, as the console tool leaves it'});
        // No lyric file for a .mid, but its words have their times.
        assert.deepEqual(cards[3].downloads, ['song.lrc']);

        await page.clickAtRest(p, '#list > li:nth-child(1) a.download.timed');
        assert.deepEqual(new Uint8Array(readFileSync(await downloads.next('twinkle.lrc'))), lrcs.get('twinkle.kar'));
        const zip = zipKinds(await downloadZip(p, downloads));
        assert.deepEqual(Object.keys(zip.lyrics), ['twinkle.txt', 'lyric-events.txt', 'empty.txt']);
        assert.deepEqual(zip.lrcs, {
          'twinkle.lrc': lrcs.get('twinkle.kar'), 'lyric-events.lrc': lrcs.get('lyric-events.kar'), 'song.lrc': lrcs.get('song.mid'),
        });
        assert.deepEqual(errors, []);
        await p.close();
      });

  test('each card says the encoding its words were read in; another chosen makes the timed lyric and the shown lyric again',
      async () => {
        const {page: p, errors} = await page.openPage(browser, server.url);
        const downloads = await page.catchDownloads(p, page.makeDir(join(work, 'encodings')));
        const file = join(tableDir, 'windows-1252.kar');
        await page.pickFiles(p, [file, join(tableDir, 'utf-8.kar')]);
        await page.listedResults(p, 2);
        const card = '#list > li:nth-child(1)';
        const seen = () => p.$eval(card, (li) => ({
          encoding: li.querySelector('.encoding').textContent.replace(/^Words read as .*\(/s, 'Words read as ('),
          chosen: li.querySelector('.encoding select')?.value ?? null,
          lyric: [...li.querySelectorAll('.lyric .line')].slice(0, 2).map((e) => e.textContent),
          timed: [...li.querySelectorAll('.timed .line')].map((e) => e.textContent).filter((line) => /^\[00:00\.00\]/.test(line)),
        }));
        // The curly quotes are Windows-1252's own.
        assert.deepEqual(await seen(), {encoding: 'Words read as (detected)', chosen: 'windows-1252',
          lyric: ['Café crème', 'naïve “quote”'], timed: ['[00:00.00]Café crème', '[00:00.00]naïve “quote”']});
        assert.equal(await p.$eval('#list > li:nth-child(2) .encoding', (e) => e.textContent), 'Words in UTF-8');
        assert.ok(await p.$$eval(`${card} .encoding option`, (all) => all.some((o) => o.value === 'windows-1251')));

        // In Windows-1251 é, è and ï are й, и and п; its quotes are the same.
        await p.select(`${card} .encoding select`, 'windows-1251');
        await p.waitForFunction((card) => document.querySelector(`${card} .encoding`)?.textContent.endsWith('(as chosen)'),
            {polling: 50}, card);
        assert.deepEqual(await seen(), {encoding: 'Words read as (as chosen)', chosen: 'windows-1251',
          lyric: ['Cafй crиme', 'naпve “quote”'], timed: ['[00:00.00]Cafй crиme', '[00:00.00]naпve “quote”']});
        const cyrillic = Buffer.from(page.nativeTimed(file, 'lrc', 'windows-1251'));
        await page.clickAtRest(p, `${card} a.download.timed`);
        assert.deepEqual(readFileSync(await downloads.next('windows-1252.lrc')), cyrillic);
        const named = await p.evaluate(async (base64) => {
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          const r = await window.verslabRip(new File([bytes], 'windows-1252.kar'), {encoding: 'cp1251'});
          const wrong = await window.verslabRip(new File([bytes], 'x.kar'), {encoding: 'no-such'}).catch((e) => e.message);
          return {encoding: r.encoding, detected: r.encodingDetected, lrc: [...r.timed.lrc.bytes], wrong};
        }, readFileSync(file).toString('base64'));
        assert.deepEqual(named, {encoding: 'windows-1251', detected: false, lrc: [...cyrillic], wrong: 'No encoding is named no-such'});

        // Back to the one detected.
        await p.select(`${card} .encoding select`, '');
        await p.waitForFunction((card) => document.querySelector(`${card} .encoding`)?.textContent.endsWith('(detected)'),
            {polling: 50}, card);
        assert.deepEqual((await seen()).lyric, ['Café crème', 'naïve “quote”']);
        assert.deepEqual(errors, []);
        await p.close();
      });

  test('the engine reads no further than either reader needs: a 1 GiB file of zeros named .mid, a block of it', async () => {
    const {page: p, errors} = await page.openPage(browser, server.url);
    const zeros = join(work, 'zeros.mid');
    // Sparse: it takes no room on the disk.
    writeFileSync(zeros, '');
    truncateSync(zeros, 1 << 30);
    await page.addPicker(p, 'zeros', [zeros]);
    const got = await p.evaluate(async () => {
      const r = await window.verslabRip(document.getElementById('zeros').files[0]);
      return {lyricName: r.lyricName, timed: Object.keys(r.timed), bytesRead: r.bytesRead};
    });
    // The console tool never opens a .mid; the timed reader stops at its
    // first block, which is not MIDI.
    assert.deepEqual(got, {lyricName: null, timed: [], bytesRead: 64000});
    rmSync(zeros);
    assert.deepEqual(errors, []);
    await p.close();
  });

  test('a card offers its timed lyric in every format; "Download all" takes the lyric files and the timed ones in the format chosen',
      async () => {
        const {page: p, errors} = await page.openPage(browser, server.url);
        const downloads = await page.catchDownloads(p, page.makeDir(join(work, 'formats')));
        // Nothing to choose before a file has timed words.
        assert.deepEqual(await p.$eval('#timed-format', (e) => [e.disabled, e.options.length, e.checkVisibility()]), [true, 0, false]);
        await page.pickFiles(p, ['twinkle.kar', 'empty.kar', 'song.mid'].map((name) => join(tableDir, name)));
        await page.listedResults(p, 3);
        const twinkle = join(tableDir, 'twinkle.kar');
        const card = '#list > li:nth-child(1)';
        for (const choice of [`${card} .timed-download select`, '#timed-format']) {
          assert.deepEqual(await p.$$eval(`${choice} option`, (all) => all.map((o) => [o.value, o.textContent])), kFormats);
          assert.equal(await p.$eval(choice, (e) => e.value), 'lrc');
        }
        for (const [format, extension] of kFormats) {
          await p.select(`${card} .timed-download select`, format);
          const name = `twinkle${extension}`;
          assert.equal(await p.$eval(`${card} a.download.timed`, (a) => a.getAttribute('download')), name);
          await page.clickAtRest(p, `${card} a.download.timed`);
          assert.deepEqual(new Uint8Array(readFileSync(await downloads.next(name))), page.nativeTimed(twinkle, format), name);
        }
        await p.select('#timed-format', 'vtt');
        const zip = await downloadZip(p, downloads);
        assert.deepEqual(Object.keys(zip), ['twinkle.txt', 'twinkle.vtt', 'empty.txt', 'song.vtt']);
        assert.deepEqual(zip['twinkle.vtt'], page.nativeTimed(twinkle, 'vtt'));
        assert.deepEqual(zip['song.vtt'], page.nativeTimed(join(tableDir, 'song.mid'), 'vtt'));
        assert.deepEqual(zip['twinkle.txt'], native.get('twinkle.kar').lyric);
        assert.deepEqual(errors, []);
        await p.close();
      });
});
