// The page's speed, not a test: a typical 50 KB song and a 100 MB file with
// a syllable every 8 KB, ripped through verslabRip in headless Chromium from
// files on disk (as picked) and from memory, in MB/s (10^6 bytes a second);
// 1,000 and 10,000 small files picked at once, with the time until every
// card is drawn and the longest gap between the page's 20 ms timer ticks;
// then the native engine's rate in memory when build-bench/ has it.
//
// With `huge`, a lyric of about 580 MB too, and the most memory that the
// renderer and the whole browser took on for it.
//
//   node web/tests/bench.mjs [ROUNDS] [huge]
import {spawnSync} from 'node:child_process';
import {existsSync, readdirSync, rmSync, statSync} from 'node:fs';
import {join} from 'node:path';

import * as page from './support.mjs';

const rounds = Number(process.argv[2] || 5);
const work = page.tempDir('verslab-bench-');
const files = {song: join(work, 'song.kar'), sparse: join(work, 'sparse-100m.kar')};
page.makePageFiles('song', files.song);
page.makePageFiles('sparse', '100000000', files.sparse);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const browser = await page.launchBrowser();
try {
  const {page: p} = await page.openPage(browser, page.fileUrl());
  await page.addPicker(p, 'bench', [files.song, files.sparse], true);
  // The worker starts and compiles the engine on the first file.
  await p.evaluate(() => window.verslabRip(document.getElementById('bench').files[0]));

  console.log(`${'file'.padEnd(16)} ${'bytes'.padStart(11)} ${'from'.padEnd(7)} ${'runs'.padStart(5)} ` +
      `${'median ms'.padStart(10)} ${'MB/s'.padStart(8)}`);
  for (const [index, name] of [[0, 'song'], [1, 'sparse']]) {
    const size = statSync(files[name]).size;
    const runs = name === 'song' ? rounds * 40 : rounds;
    for (const from of ['disk', 'memory']) {
      const times = await p.evaluate(async (index, runs, from) => {
        let file = document.getElementById('bench').files[index];
        if (from === 'memory') file = new File([await file.arrayBuffer()], file.name);
        const times = [];
        for (let i = 0; i < runs; ++i) {
          const start = performance.now();
          const r = await window.verslabRip(file);
          times.push(performance.now() - start);
          if (r.status !== 0) throw new Error(`status ${r.status}`);
        }
        return times;
      }, index, runs, from);
      const ms = median(times);
      console.log(`${(name === 'song' ? 'song (50 KB)' : 'sparse (100 MB)').padEnd(16)} ` +
          `${String(size).padStart(11)} ${from.padEnd(7)} ${String(runs).padStart(5)} ` +
          `${ms.toFixed(2).padStart(10)} ${(size / 1e6 / (ms / 1e3)).toFixed(1).padStart(8)}`);
    }
  }

  // The browser takes the files in before the page sees them, holding its
  // thread up all that while: the gap that counts starts with the page's.
  console.log(`\n${'files picked'.padEnd(16)} ${'all done ms'.padStart(13)} ${'to the page ms'.padStart(14)} ` +
      `${'longest gap ms'.padStart(15)}`);
  for (const count of [1000, 10000]) {
    const dir = page.makeDir(join(work, `many-${count}`));
    page.makePageFiles('many', String(count), dir);
    const paths = readdirSync(dir).map((name) => join(dir, name));
    for (let round = 0; round < Math.max(1, Math.round(rounds / 2)); ++round) {
      const {page: q} = await page.openPage(browser, page.fileUrl());
      await page.startBeats(q);
      await q.evaluate(() => {
        window.picked = performance.now();
        document.getElementById('pick').addEventListener('change', () => {
          window.pageSawFiles = performance.now();
        }, {capture: true, once: true});
      });
      await page.pickFiles(q, paths);
      const ms = await q.waitForFunction(() => !document.getElementById('download-all').disabled &&
          performance.now() - window.picked, {timeout: 600_000, polling: 20}).then((handle) => handle.jsonValue());
      const beats = await page.stopBeats(q);
      const [sawFiles, picked] = await q.evaluate(() => [window.pageSawFiles, window.picked]);
      console.log(`${count.toLocaleString('en').padEnd(16)} ${ms.toFixed(0).padStart(13)} ` +
          `${(sawFiles - picked).toFixed(0).padStart(14)} ${page.longestGap(beats, sawFiles).toFixed(0).padStart(15)}`);
      await q.close();
    }
  }

  if (process.argv[3] === 'huge') await hugeLyric();
} finally {
  await page.closeBrowser(browser);
  rmSync(work, {recursive: true, force: true});
}

async function hugeLyric() {
  const file = join(work, 'huge-lyric.kar');
  page.makePageFiles('long-lyric', '9800', file);
  const own = await page.launchBrowser();
  try {
    const {page: q} = await page.openPage(own, page.fileUrl());
    const pid = own.process().pid;
    const total = (all) => [...page.rendererMemory(pid, all).values()].reduce((a, b) => a + b, 0);
    const before = [total(false), total(true)];
    const peak = [0, 0];
    const started = performance.now();
    await page.pickFiles(q, [file]);
    while (!await q.evaluate(() => document.querySelector('#list > li')?.dataset.state === 'done')) {
      [false, true].forEach((all, i) => { peak[i] = Math.max(peak[i], total(all) - before[i]); });
      await new Promise((r) => setTimeout(r, 50));
    }
    const seconds = (performance.now() - started) / 1000;
    const shown = await q.$eval('#list > li', (li) => [li.querySelector('.outcome').textContent, li.querySelector('summary').textContent]);
    console.log(`\nhuge lyric: ${statSync(file).size} bytes of file, ${shown.join('; ')}, ${seconds.toFixed(1)} s; ` +
        `grew by at most ${(peak[0] / 2 ** 20).toFixed(0)} MiB in the renderer, ` +
        `${(peak[1] / 2 ** 20).toFixed(0)} MiB in the whole browser`);
  } finally {
    await page.closeBrowser(own);
    rmSync(file, {force: true});
  }
}

const engineBench = join(page.root, 'build-bench', 'bench', 'engine_bench');
console.log('\nnative engine in memory (10 MB files):');
if (existsSync(engineBench)) {
  const run = spawnSync(engineBench, ['--benchmark_min_time=0.5'], {encoding: 'utf8'});
  for (const line of run.stdout.split('\n')) if (line.startsWith('BM_')) console.log(`  ${line}`);
} else {
  console.log('  build it first: cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVERSLAB_BENCH=ON ' +
      '-DVERSLAB_TESTS=OFF && cmake --build build-bench -j');
}
